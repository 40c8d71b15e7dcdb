// The insights reply: what the screen reads from it, and the finding, tile and pillar views
// that show it.
#include "fuzz_support.h"

#include "pages/insights/views.h"

#include <QJsonArray>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzzing::start(fuzzing::App::Widgets);
    const QJsonObject reply = fuzzing::object(data, size);
    myself::text(reply, QStringLiteral("as_of"));
    // Each finding is read for its level colour and link, then built into a block whose layout
    // adjustSize runs.
    for (const QJsonObject &finding : myself::objects(reply.value(QStringLiteral("findings")), 4)) {
        myself::levelColor(finding.value(QStringLiteral("level")));
        myself::webLink(finding.value(QStringLiteral("path")));
        MyselfFindingBlock block(finding);
        block.adjustSize();
    }
    // Read once, as an empty list when absent or not a list, and handed to every pillar card.
    const QJsonArray heads = reply::listOrEmpty(reply.value(QStringLiteral("heads")));
    for (const QJsonObject &pillar : myself::objects(reply.value(QStringLiteral("pillars")), 3)) {
        for (const QJsonObject &tile : myself::objects(pillar.value(QStringLiteral("cards")), 24)) {
            myself::changeLine(tile);
        }
        // Each card is built after its tiles' change lines have been read.
        MyselfPillarCard card(pillar, heads);
        card.adjustSize();
    }
    return 0;
}
