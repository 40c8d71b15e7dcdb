// Help topics: the decode of a reply or saved copy, then what the page reads from each topic
// and the search over them.
#include "fuzz_support.h"

#include "services/help.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzzing::start(fuzzing::App::Core);
    const QList<KeltoHelpTopic> topics = keltoHelp::decode(fuzzing::text(data, size));
    std::optional<QString> focus;
    for (const KeltoHelpTopic &topic : topics) {
        const QString id = keltoHelp::idOf(topic);
        if (!focus && !id.isEmpty()) {
            focus = id;
        }
        keltoHelp::text(topic, QStringLiteral("title"));
        keltoHelp::text(topic, QStringLiteral("summary"));
        keltoHelp::texts(topic, QStringLiteral("steps"));
        keltoHelp::texts(topic, QStringLiteral("tags"));
        keltoHelp::icon(topic);
        keltoHelp::shownText(keltoHelp::text(topic, QStringLiteral("purpose")));
    }
    keltoHelp::shown(topics, QStringLiteral("open app"), focus);
    keltoHelp::shown(topics, QString(), std::nullopt);
    return 0;
}
