#pragma once

#include "services/update.h"

#include <QDialog>
#include <QPointer>
#include <optional>
#include <qcoro/qcorotask.h>

class QLabel;
class QProgressBar;

// The update's notices shown at the foot of `page`'s window: an ordinary notice, or a
// persistent one with its action. What the background check and the pending install report
// goes through this.
KeltoUpdateNotify keltoUpdateNotices(QWidget *page);

// The manual update: a modal progress dialog over the calling screen while the archive
// downloads, then the install with a restart. True when the install was started; false for
// an offer that is not the hub's own, and after a failed download (with a notice).
QCoro::Task<bool> runKeltoUpdate(QPointer<QWidget> context, KeltoUpdate offer);

// The dialog shown by runKeltoUpdate. It cannot be dismissed: no close button, and neither
// Escape nor a close request ends it; only finish() does.
class KeltoUpdateDialog final : public QDialog
{
    Q_OBJECT
public:
    explicit KeltoUpdateDialog(const KeltoApp &app, QWidget *parent = nullptr);

    // Sets the fraction downloaded (0 to 1); the bar stops being indeterminate.
    void setProgress(double fraction);
    std::optional<double> progress() const { return m_progress; }

    // Closes the dialog for good.
    void finish();

    void reject() override;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void render();

    QLabel *m_text = nullptr;
    QProgressBar *m_bar = nullptr;
    std::optional<double> m_progress;
    bool m_finishing = false;
};
