#pragma once

#include "kit/clickable_card.h"
#include "pages/apps/page_state.h"
#include "services/apps.h"
#include "views/app_tile.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

class BusyButton;
class FlowLayout;
class HudButton;
class LoaderView;
class PageFrame;
class ProgressRing;
class QLabel;
class QToolButton;
class QVBoxLayout;

// A row of the updates card: an app's emoji, a label, and "Up to date" with a check mark, or
// the release date of the offer with an "Update" button.
class KeltoUpdateRow final : public QWidget
{
    Q_OBJECT
public:
    explicit KeltoUpdateRow(const QString &englishLabel, QWidget *parent = nullptr);

    void setOffer(const std::optional<KeltoApp> &app, const std::optional<KeltoUpdate> &offer);
    void retranslate();

    QLabel *statusView() const { return m_status; }
    HudButton *updateButton() const { return m_update; }
    QLabel *checkMark() const { return m_check; }

signals:
    void updateRequested();

private:
    QString m_label;
    std::optional<qint64> m_build;
    QLabel *m_emoji;
    QLabel *m_name;
    QLabel *m_status;
    QLabel *m_check;
    HudButton *m_update;
};

// The apps page: hands the user's details to every family app ("Connect"), shows the hub's
// own update, and lists the family's other apps by section.
class KeltoAppsPage final : public QWidget
{
    Q_OBJECT
public:
    explicit KeltoAppsPage(QWidget *parent = nullptr);
    ~KeltoAppsPage() override;

    KeltoAppsPageState *state() const { return m_state; }
    PageFrame *frame() const { return m_frame; }
    LoaderView *loader() const { return m_loader; }
    BusyButton *connectButton() const { return m_connect; }
    QToolButton *checkAgainButton() const { return m_checkAgain; }
    KeltoUpdateRow *ownRow() const { return m_ownRow; }
    // The chips on show, in field order.
    QList<HudButton *> chips() const { return m_chips; }
    QList<KeltoAppTile *> tiles() const { return m_tiles; }

protected:
    void changeEvent(QEvent *event) override;

private:
    QWidget *buildConnectCard();
    QWidget *buildUpdatesCard();
    void render();
    void renderChips();
    void renderSections();
    void retranslate();
    void connectApps();
    void openApp(const KeltoApp &app);

    KeltoAppsPageState *m_state;
    PageFrame *m_frame;
    LoaderView *m_loader = nullptr;
    QLabel *m_connectTitle = nullptr;
    QLabel *m_connectLine = nullptr;
    QWidget *m_chipRow = nullptr;
    FlowLayout *m_chipFlow = nullptr;
    QList<HudButton *> m_chips;
    QStringList m_chipTexts; // field key and value of each chip, to tell when they change
    QLabel *m_nothing = nullptr;
    BusyButton *m_connect = nullptr;
    QLabel *m_updatesTitle = nullptr;
    ProgressRing *m_checking = nullptr;
    QToolButton *m_checkAgain = nullptr;
    bool m_refocusCheck = false;
    KeltoUpdateRow *m_ownRow = nullptr;
    QLabel *m_allCurrent = nullptr;
    QVBoxLayout *m_sections = nullptr;
    QStringList m_sectionKey; // what the section lists show, to rebuild only on a change
    QList<KeltoAppTile *> m_tiles;
};
