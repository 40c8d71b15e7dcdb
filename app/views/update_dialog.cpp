/*
 * Runs the manual self-update behind a modal dialog that the user cannot close. runKeltoUpdate
 * opens the dialog, sends each download progress value to it, then closes it and hands a
 * successful download to the Windows install with a size and SHA-256 check. KeltoUpdateDialog lets
 * Escape and close requests through only after finish() has set its flag. keltoUpdateNotices
 * returns a callback that shows update notices on a page for as long as that page exists.
 */
#include "views/update_dialog.h"

#include "kit/notice_host.h"
#include "platform/link_text.h"
#include "services/update_download.h"

#include <QCloseEvent>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

namespace {
// The bar counts in thousandths, so it moves in steps of 0.1 %.
constexpr int kBarSteps = 1000;
}

KeltoUpdateDialog::KeltoUpdateDialog(const KeltoApp &app, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("kelto-update-dialog"));
    setModal(true);
    // A title but no close button: the download decides when the dialog goes.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowTitle(app.emoji.isEmpty() ? app.name : app.emoji + u' ' + app.name);

    m_text = new QLabel(this);
    m_text->setObjectName(QStringLiteral("kelto-update-progress-text"));
    m_bar = new QProgressBar(this);
    m_bar->setObjectName(QStringLiteral("kelto-update-progress-bar"));
    m_bar->setTextVisible(false);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_text);
    layout->addSpacing(12);
    layout->addWidget(m_bar);
    setMinimumWidth(320);
    // m_progress is still empty at this point, so the bar starts out indeterminate.
    render();
}

void KeltoUpdateDialog::setProgress(double fraction)
{
    // Out-of-range values are clamped: 1.2 is shown as 1 and -0.1 as 0.
    m_progress = std::clamp(fraction, 0.0, 1.0);
    render();
}

void KeltoUpdateDialog::finish()
{
    // The flag must be set before done(), because done() goes through the same close path that
    // reject and closeEvent otherwise block.
    m_finishing = true;
    done(QDialog::Accepted);
}

void KeltoUpdateDialog::reject()
{
    // Escape and close requests land here; the dialog stays until finish().
    if (m_finishing) {
        QDialog::reject();
    }
}

void KeltoUpdateDialog::closeEvent(QCloseEvent *event)
{
    if (m_finishing) {
        QDialog::closeEvent(event);
    } else {
        event->ignore();
    }
}

void KeltoUpdateDialog::render()
{
    QString text = rt(QStringLiteral("Downloading…"));
    if (m_progress) {
        // For 0.4567 the text reads "46%" and the bar value is 457 of 1000.
        text += QStringLiteral("  %1%").arg(qRound(*m_progress * 100));
        m_bar->setRange(0, kBarSteps);
        m_bar->setValue(qRound(*m_progress * kBarSteps));
    } else {
        m_bar->setRange(0, 0); // indeterminate until the first progress value
    }
    m_text->setText(text);
    // The label and the bar get the same accessible name, so either one reads out the current
    // progress.
    m_text->setAccessibleName(text);
    m_bar->setAccessibleName(text);
}

QCoro::Task<bool> runKeltoUpdate(QPointer<QWidget> context, KeltoUpdate offer)
{
    if (!offer.isSelf()) {
        co_return false;
    }
    QPointer<KeltoUpdateDialog> dialog =
        new KeltoUpdateDialog(offer.app, context ? hud::outerWindow(context) : nullptr);
    dialog->open();

    // Named, not a temporary inside the co_await: GCC 12 destroys a lambda temporary that is
    // converted to a std::function argument there twice.
    const kelto_update::Progress progress = [dialog](double fraction) {
        // Progress can still arrive after the dialog is gone, so each call first checks that it
        // exists.
        if (dialog) {
            dialog->setProgress(fraction);
        }
    };
    const kelto_update::Download got = co_await kelto_update::download(offer, progress);
    if (dialog) {
        dialog->finish();
        dialog->deleteLater();
    }
    if (!got.ok()) {
        // The context can also disappear during the download; without it no notice is shown.
        if (context) {
            showNotice(context,
                       rt(QStringLiteral("Could not download — check your internet connection.")));
        }
        co_return false;
    }
    // The install checks the archive against the offer's SHA-256 and the size actually received;
    // the coroutine returns the install's result.
    const kelto_update::ArchiveCheck check{offer.sha256, got.size};
    co_return co_await kelto_update::applyWindows(got.file, offer.build, true, check);
}

KeltoUpdateNotify keltoUpdateNotices(QWidget *page)
{
    // The page is captured through a QPointer, so the callback does nothing once the page is
    // deleted.
    return [target = QPointer<QWidget>(page)](const KeltoUpdateNotice &notice) {
        if (!target) {
            return;
        }
        // With no action label the notice is an ordinary one; otherwise it stays up and offers the
        // action.
        if (notice.actionLabel.isEmpty()) {
            showNotice(target, notice.text);
        } else {
            showPersistentNotice(target, notice.text, notice.actionLabel, notice.action);
        }
    };
}
