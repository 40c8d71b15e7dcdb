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
#include "sample_data.h"
#include "services/help.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QLineEdit>
#include <cstdio>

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
