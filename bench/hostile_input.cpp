// The worst replies found for the window, fed to the real widgets: for each, the longest time
// the UI thread went without running a 10 ms timer, next to the 50 ms budget.
#include "../tools/offline_app.h"
#include "kit/network_image.h"
#include "longest_stall.h"
#include "pages/home/app_list.h"
#include "platform/picture_cache.h"
#include "platform/platform_dirs.h"
#include "platform/services.h"
#include "scripted_server.h"
#include "services/apps.h"
#include "services/places.h"
#include "services/registry.h"
#include "test_files.h"
#include "views/place_views.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>
#include <cstdio>
#include <functional>
#include <memory>

namespace {

// The bound each measured stall is compared against in report; a stall of exactly 50 ms still
// counts as within it.
constexpr qint64 kBudgetMs = 50;

// Prints one row with the label padded to 58 columns, the stall in milliseconds and the verdict,
// then flushes so each row appears as soon as its case is measured, even if a later case hangs.
void report(const char *what, qint64 stall)
{
    std::printf("%-58s %6lld ms  %s\n", what, static_cast<long long>(stall),
                stall <= kBudgetMs ? "within 50 ms" : "OVER 50 ms");
    std::fflush(stdout);
}

// Puts the same text into the title, text and by fields, so whichever of them the item's type
// renders receives the hostile text.
KeltoPlace placeItem(const QString &id, const QString &type, const QString &text)
{
    return QJsonObject{{"id", id}, {"type", type}, {"title", text}, {"text", text}, {"by", text}};
}

// Builds a "cards" placement with `cards` items, each carrying the text as both title and text;
// cardRow("c", 100, words) gives 100 cards holding two 2,000-character strings each.
KeltoPlace cardRow(const QString &id, int cards, const QString &text)
{
    QJsonArray items;
    for (int i = 0; i < cards; ++i) {
        items.append(QJsonObject{{"title", text}, {"text", text}, {"url", "https://x.example"}});
    }
    return QJsonObject{{"id", id}, {"type", "cards"}, {"items", items}};
}

// Items shown in a strip at the top of the window, as the real window shows them.
qint64 showItems(const QList<KeltoPlace> &items)
{
    // The window is owned outside the lambda so it stays alive through the settle period, and it
    // is reset only after longestStall returns, so its teardown is not part of the figure.
    std::unique_ptr<QWidget> window;
    const qint64 stall = longestStall([&] {
        window = std::make_unique<QWidget>();
        auto *column = new QVBoxLayout(window.get());
        auto *strip = new KeltoPlaceStrip(KeltoPlaceStrip::Edge::Top, items);
        column->addWidget(strip);
        column->addStretch(1);
        strip->fitTo(700);
        window->resize(900, 700);
        window->show();
    });
    window.reset();
    return stall;
}

// Returns `count` equal copies, ids included; repeated(item, 50) gives 50 placements that all have
// the same id.
QList<KeltoPlace> repeated(const KeltoPlace &item, int count)
{
    return QList<KeltoPlace>(count, item);
}

// The sample is 15 UTF-16 units, so a length of 2000 takes 134 repetitions (2,010 units) before
// the cut to 2,000, which may split the last cluster.
QString rareScripts(int length)
{
    // Tibetan stacks, Myanmar, combining marks and bidi: dear to shape.
    const QString sample = QString::fromUtf8("\u0F40\u0F90\u0FB5\u1000\u103A\u1039\u1001"
                                             "a\u0301\u0302\u0303\u05D0\u0628\u0651\u200D");
    QString text;
    while (text.size() < length) {
        text += sample;
    }
    return text.left(length);
}

// Ids run app0, app1 and on, each name is `nameLength` copies of 'n', and sections cycle by index,
// so app7 gets sections.at(7 % 5), "vaastu".
QList<KeltoApp> catalogue(int count, qsizetype nameLength = 12)
{
    const QStringList sections = {"business", "occult", "vaastu", "health", "general"};
    QList<KeltoApp> apps;
    apps.reserve(count);
    for (int i = 0; i < count; ++i) {
        QJsonObject entry{{"id", QStringLiteral("app%1").arg(i)},
                          {"name", QString(nameLength, QLatin1Char('n'))},
                          {"section", sections.at(i % sections.size())}};
        apps.append(KeltoApp::fromJson(entry));
    }
    return apps;
}

// The scroll area is resizable, so the list is laid out to the viewport's width; the timing covers
// setApps, the layout and the first show together.
qint64 showCatalogue(const QList<KeltoApp> &apps)
{
    std::unique_ptr<QScrollArea> window;
    const qint64 stall = longestStall([&] {
        window = std::make_unique<QScrollArea>();
        window->setWidgetResizable(true);
        auto *list = new HubAppList;
        list->setApps(apps);
        window->setWidget(list);
        window->resize(1280, 720);
        window->show();
    });
    window.reset();
    return stall;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    // Local files go to a throwaway folder and the platform's base URL points at the scripted
    // server, so every request in the cases below is answered locally; both are set before any
    // widget is built.
    useOfflineApp();
    QTemporaryDir home;
    services::setDirs(std::make_unique<FixedDirs>(home.path()));
    ScriptedServer server;
    server.listen();
    setPlatformBaseUrlForTest(server.baseUrl().toString());

    std::printf("longest UI-thread stall per input (a 10 ms timer's longest gap), budget %lld ms\n",
                static_cast<long long>(kBudgetMs));
    // 2,000 copies of U+0003, which placeItem places in three fields of each item.
    const QString controls(2000, QChar(0x0003));
    report("placements: quote of 2 x 2,000 U+0003", showItems({placeItem("q", "quote", controls)}));
    report("placements: 50 quotes of 2 x 2,000 U+0003",
           showItems(repeated(placeItem("q", "quote", controls), 50)));
    report("placements: 2,000 characters of rare scripts",
           showItems({placeItem("r", "text", rareScripts(2000))}));
    report("placements: 50 items of rare scripts",
           showItems(repeated(placeItem("r", "text", rareScripts(2000)), 50)));
    // "word " repeated 400 times is 2,000 characters.
    const QString words = QStringLiteral("word ").repeated(400);
    report("card row: 100 cards of 2,000-character texts", showItems({cardRow("c", 100, words)}));
    report("card rows: 50 rows x 100 cards of 2,000 characters",
           showItems(repeated(cardRow("c", 100, words), 50)));
    report("card rows: 50 rows x 100 cards of short texts",
           showItems(repeated(cardRow("c", 100, "Short"), 50)));

    server.on("/huge.jpg",
              ScriptedServer::Answer::bytes(test_files::jpegDeclaring(16000, 16000), "image/jpeg"));
    // 6,400 × 6,250 is 40,000,000 pixels, the 40 MP of the label.
    server.on("/big.jpg",
              ScriptedServer::Answer::bytes(test_files::jpegDeclaring(6400, 6250), "image/jpeg"));
    for (const char *path : {"/huge.jpg", "/big.jpg"}) {
        std::unique_ptr<NetworkImage> image;
        // The longer settle of 1500 ms keeps the download and any decoding that follows inside the
        // measured time.
        const qint64 stall = longestStall(
            [&] {
                image = std::make_unique<NetworkImage>(server.url(path).toString(),
                                                       NetworkImage::Sizing::Natural);
                image->show();
            },
            1500);
        // The label's last word comes from hasPicture after the settle: "shown" if the image ended
        // up with a picture, otherwise "refused".
        report(qPrintable(QStringLiteral("picture: %1 (%2)")
                              .arg(path == QStringLiteral("/huge.jpg")
                                       ? "633-byte JPEG declaring 16,000 x 16,000"
                                       : "JPEG of 40 MP, decoded scaled",
                                   image->hasPicture() ? "shown" : "refused")),
               stall);
    }

    report("home page: 5,000 apps", showCatalogue(catalogue(5000)));
    report("home page: 20,000 apps", showCatalogue(catalogue(20000)));
    // 1 << 20 is 1,048,576 characters in each of the 20 names.
    report("home page: an app named with 1 MB of text", showCatalogue(catalogue(20, 1 << 20)));

    // The reply is a valid, empty catalogue followed by 9 × 1024 × 1024 = 9,437,184 spaces.
    server.on(
        "/static/kelto-apps.json",
        ScriptedServer::Answer::json(
            QJsonDocument(QJsonObject{{"apps", QJsonArray()}}).toJson(QJsonDocument::Compact) +
            QByteArray(9 * 1024 * 1024, ' ')));
    // Starts true, so if the refresh has not finished by the end of the settle, the row reads
    // APPLIED.
    bool applied = true;
    const qint64 registryStall = longestStall(
        [&] {
            // The coroutine lambda is called at once with `applied` by reference and stores the
            // refresh's result there once it completes.
            [](bool &result) -> QCoro::Task<> {
                result = co_await refreshKeltoRegistry(true);
            }(applied);
        },
        1500);
    report(applied ? "registry of 9 MB (APPLIED)" : "registry of 9 MB (refused)", registryStall);
    // The verdicts are only printed; the exit code is 0 whatever the stalls were.
    return 0;
}
