#pragma once

#include "pages/insights/screen_state.h"

#include <QPointer>
#include <QWidget>

class HudButton;
class HudForm;
class LoaderView;
class MyselfFindingBlock;
class MyselfPillarCard;
class PageFrame;
class ProgressRing;
class QLabel;
class QLineEdit;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;
class SegmentedButtons;

// "Insights — Myself": the person's own summary, pillar by pillar, behind a sign-in with their
// account (and a two-step code when the server asks for one). Opened from the home screen with
// no arguments; the session stays on the device, so the next opening starts signed in. F5 or
// the reload button reads the insights again (the desktop's pull-to-refresh).
class MyselfScreen final : public QWidget
{
    Q_OBJECT
public:
    explicit MyselfScreen(QWidget *parent = nullptr);
    ~MyselfScreen() override;

    MyselfScreenState *state() const { return m_state; }
    PageFrame *frame() const { return m_frame; }
    HudForm *form() const { return m_form; }
    QWidget *list() const { return m_list; }
    QToolButton *signOutButton() const { return m_signOut; }
    QList<MyselfFindingBlock *> findingBlocks() const { return m_findings; }
    QList<MyselfPillarCard *> pillarCards() const { return m_pillars; }

private:
    QWidget *buildForm();
    QWidget *buildList();
    void render();
    void renderInsights();
    void submit();

    MyselfScreenState *m_state;
    PageFrame *m_frame;
    LoaderView *m_loader;
    QStackedWidget *m_pages;
    QToolButton *m_signOut;
    // Sign-in form
    QWidget *m_formPage;
    HudForm *m_form;
    QLineEdit *m_user;
    QLineEdit *m_password;
    QLineEdit *m_code;
    // Insights list
    QWidget *m_list;
    SegmentedButtons *m_days;
    QLabel *m_name;
    QLabel *m_error;
    QWidget *m_unused;
    QLabel *m_nothing;
    QVBoxLayout *m_findingColumn;
    QVBoxLayout *m_pillarColumn;
    QList<MyselfFindingBlock *> m_findings;
    QList<MyselfPillarCard *> m_pillars;
    std::optional<QJsonObject> m_shownData;
};
