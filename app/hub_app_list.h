#pragma once

#include "link/kelto_apps.h"
#include "widgets/clickable_card.h"

#include <QWidget>

class QVBoxLayout;

// One family app on the home screen: a card that opens the app when tapped anywhere on it.
class AppTile final : public ClickableCard
{
    Q_OBJECT
public:
    explicit AppTile(const KeltoApp &app, QWidget *parent = nullptr);

    const KeltoApp &app() const { return m_app; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void readTexts();

    KeltoApp m_app;
    QString m_about;
    QString m_open;
};

// "Your NUVORA apps": the apps by section, two tiles per line from 640 wide.
class HubAppList final : public QWidget
{
    Q_OBJECT
public:
    explicit HubAppList(QWidget *parent = nullptr);

    // Shows these apps (already in order) grouped by section.
    void setApps(const QList<KeltoApp> &apps);
    // Tiles per line for a list this wide.
    static int tilesPerLine(int width);

signals:
    void openRequested(const KeltoApp &app);

private:
    QVBoxLayout *m_sections;
    QList<QString> m_shownIds;
};
