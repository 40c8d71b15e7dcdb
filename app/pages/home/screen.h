#pragma once

#include "kit/clickable_card.h"
#include "pages/home/screen_state.h"

#include <QColor>
#include <QWidget>

class HubAppList;
class HubDetailsCard;
class LoaderView;
class PageFrame;
class QBoxLayout;
class QLabel;
class QMenu;
class QToolButton;

// A wide card on the home screen that leads to another mode (elder mode, insights).
class HubModeCard final : public ClickableCard
{
    Q_OBJECT
public:
    struct Look
    {
        QString emoji;
        int emojiSize = 32;
        QString title; // English, through t
        QString line;  // English, through t
        int titleSize = 20;
        QColor fill; // none: the look's panel
        QColor text; // none: the look's text colour
    };
    explicit HubModeCard(const Look &look, QWidget *parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void readTexts();

    Look m_look;
    QString m_title;
    QString m_line;
};

// The home screen: the family's apps by section, the details form that hands the user's
// details to every family app, and the ways to the other modes and pages.
class HubScreen final : public QWidget
{
    Q_OBJECT
public:
    explicit HubScreen(QWidget *parent = nullptr);

    HubScreenState &state() { return m_state; }
    HubDetailsCard *details() const { return m_details; }
    HubAppList *appList() const { return m_apps; }
    LoaderView *loader() const { return m_loader; }
    bool sideBySide() const { return m_sideBySide; }

    // Narrower than this, the details card goes under the app list.
    static constexpr int kSideBySideWidth = 900;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *buildTitle();
    QWidget *buildLanguageButton();
    void fillLanguageMenu(QMenu *menu);
    void buildBody(QWidget *body);
    void render();
    void arrange();
    void openApp(const KeltoApp &app);

    HubScreenState m_state;
    PageFrame *m_frame = nullptr;
    LoaderView *m_loader = nullptr;
    HubAppList *m_apps = nullptr;
    HubDetailsCard *m_details = nullptr;
    QBoxLayout *m_split = nullptr;
    QToolButton *m_language = nullptr;
    bool m_sideBySide = true;
};
