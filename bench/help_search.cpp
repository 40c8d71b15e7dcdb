// A help reply of 2,000 topics of about a kilobyte each (what the reply's 2 MiB limit holds),
// shown on the help page at 1280 × 720 offline; each key typed into the search is timed as
// the longest stall of the UI thread. Run by hand: build/<preset>/bench/bench_help_search.

#include "../tools/offline_app.h"
#include "longest_stall.h"
#include "pages/help/page.h"
#include "platform/caches.h"
#include "platform/pref_keys.h"
#include "platform/reply_reader.h"
#include "platform/services.h"
#include "services/help.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QLineEdit>
#include <cstdio>

namespace {

QJsonArray manyTopics(int count)
{
    const QStringList words{QStringLiteral("ledger"),  QStringLiteral("invoice"),
                            QStringLiteral("profile"), QStringLiteral("update"),
                            QStringLiteral("vaastu"),  QStringLiteral("course"),
                            QStringLiteral("payment"), QStringLiteral("family")};
    QJsonArray topics;
    for (int i = 0; i < count; ++i) {
        const QString word = words.at(i % words.size());
        QJsonArray steps;
        for (int s = 0; s < 5; ++s) {
            steps.append(QStringLiteral("Open the %1 screen and choose step %2 of topic %3.")
                             .arg(word)
                             .arg(s + 1)
                             .arg(i));
        }
        topics.append(QJsonObject{
            {QStringLiteral("id"), QStringLiteral("topic-%1").arg(i)},
            {QStringLiteral("title"), QStringLiteral("How the %1 works, part %2").arg(word).arg(i)},
            {QStringLiteral("summary"),
             QStringLiteral("What the %1 does and where to find it in the app.").arg(word)},
            {QStringLiteral("purpose"),
             QStringLiteral("Use the %1 to keep your work in order, on every device.").arg(word)},
            {QStringLiteral("steps"), steps},
            {QStringLiteral("tips"),
             QJsonArray{QStringLiteral("Search for %1 to come back.").arg(word)}},
            {QStringLiteral("tags"), QJsonArray{word}}});
    }
    return topics;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    useOfflineApp();
    const QString saved = reply::compact(manyTopics(2000));
    std::printf("reply: %lld bytes, %lld topics kept\n", qlonglong(saved.toUtf8().size()),
                qlonglong(keltoHelp::decode(saved).size()));
    services::caches().setText(prefkeys::helpTopics, saved);

    KeltoHelpPage page;
    page.resize(1280, 720);
    const qint64 shown = longestStall([&page] { page.show(); }, 600);
    std::printf("page shown with %lld cards: longest stall %lld ms\n",
                qlonglong(page.shownCards().size()), shown);

    auto *search = page.findChild<QLineEdit *>(QStringLiteral("kelto-help-search"));
    QString typed;
    qint64 worst = 0;
    for (const QChar c : QStringLiteral("payment 1999")) {
        typed += c;
        const qint64 stall = longestStall([search, typed] { search->setText(typed); }, 50);
        std::printf("  \"%s\": %lld cards, %lld ms\n", qPrintable(typed),
                    qlonglong(page.shownCards().size()), stall);
        worst = std::max(worst, stall);
    }
    std::printf("longest stall per key: %lld ms\n", worst);
    return 0;
}
