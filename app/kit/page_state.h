#pragma once

#include <QObject>
#include <QString>
#include <qcoro/qcorotask.h>

// What a page shows: its data is being read, the read failed, there is nothing to show, or
// the data is there.
enum class PageStatus { Loading, Failed, Empty, Ready };

// The base of every page's state class (`HubScreenState`, `KeltoAppsPageState`...). It holds
// the one status the page's view renders, the English text of the last failure, and the
// read that reload() starts. A page implements load(); its view listens to changed().
class PageState : public QObject
{
    Q_OBJECT
public:
    explicit PageState(QObject *parent = nullptr);
    ~PageState() override;

    PageStatus status() const { return m_status; }
    // The English text of the failure while the status is Failed (the view translates it).
    QString errorText() const { return m_errorText; }
    // True while a read started by reload() runs.
    bool isReading() const { return m_reading; }

    // Starts a new read: the status turns to Loading and load() runs. A press while a read
    // runs does nothing, so "Try again" pressed twice reads once.
    void reload();

    void setLoading();
    // `englishText` is shown through the view's lookup ("Something went wrong." if empty).
    void setFailed(const QString &englishText);
    void setEmpty();
    void setReady();

    static QString genericError() { return QStringLiteral("Something went wrong."); }

signals:
    // The status or the page's data changed; the view renders again.
    void changed();

protected:
    // The page's read. It sets the status when it ends (setReady, setEmpty or setFailed) and
    // checks that the state still exists after every co_await (a QPointer to it), as the
    // state dies with its page. A read that ends still Loading counts as failed, and so does
    // one that throws. The default has nothing to read and is Ready at once.
    virtual QCoro::Task<> load();

private:
    void setStatus(PageStatus status, const QString &errorText);
    QCoro::Task<> runLoad();

    PageStatus m_status = PageStatus::Loading;
    QString m_errorText;
    bool m_reading = false;
};
