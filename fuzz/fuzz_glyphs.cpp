// The kept glyph pictures (a file on the device, outside input too).
#include "fuzz_support.h"

#include "kit/glyph_pictures.h"

#include <QFile>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzzing::start(fuzzing::App::Widgets);
    const QString path = QDir::tempPath() + QStringLiteral("/nuvora-fuzz-glyph-pictures.bin");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        return 0;
    }
    file.write(fuzzing::bytes(data, size));
    file.close();
    glyph_pictures::open(path);
    glyph_pictures::resetForTest();
    return 0;
}
