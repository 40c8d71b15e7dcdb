#pragma once

#include "link/kelto_apps.h"

#include <QAbstractButton>
#include <QObject>
#include <QWidget>

class PageFrame;
class QVBoxLayout;

// What the home page shows: the catalogue by section, kept current with the registry.
class HubScreenState final : public QObject
{
    Q_OBJECT
public:
    explicit HubScreenState(QObject *parent = nullptr);

    // Reads the cached catalogue and starts the background refreshes.
    void load();

    QList<QPair<KeltoSection, QList<KeltoApp>>> sections() const;
    bool loaded() const { return m_loaded; }

signals:
    void changed();

private:
    bool m_loaded = false;
};

// One family app on the home page: a glowing card that opens the app.
class AppTile final : public QAbstractButton
{
    Q_OBJECT
public:
    explicit AppTile(const KeltoApp &app, QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void readAbout();

    KeltoApp m_app;
    QString m_emoji;
    QString m_name;
    QString m_about;
    bool m_hover = false;
};

// The home page: the family's apps by section, and the language menu.
class HubScreen final : public QWidget
{
    Q_OBJECT
public:
    explicit HubScreen(QWidget *parent = nullptr);

    HubScreenState &state() { return m_state; }

private:
    void render();
    QWidget *buildLanguageButton();
    void fillLanguageMenu(QMenu *menu);
    QWidget *buildSection(const KeltoSection &section, const QList<KeltoApp> &apps);
    void openApp(const KeltoApp &app);

    HubScreenState m_state;
    PageFrame *m_frame = nullptr;
    QVBoxLayout *m_sections = nullptr;
};
