// The help page's question and ticket replies: the input is the server's answer to both.
#include "fuzz_support.h"

#include "services/help.h"

#include <qcoro/qcorotask.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzzing::start(fuzzing::App::Core);
    fuzzing::answerWith(fuzzing::bytes(data, size));
    const keltoHelp::Answer answer = QCoro::waitFor(keltoHelp::ask(QStringLiteral("how?")));
    for (const QJsonObject &source : answer.sources) {
        keltoHelp::idOf(source);
        keltoHelp::text(source, QStringLiteral("title"));
    }
    const keltoHelp::Note note = QCoro::waitFor(keltoHelp::sendTicket(
        QStringLiteral("Asha"), QStringLiteral("asha@example.com"), QStringLiteral("help")));
    note.shown();
    return 0;
}
