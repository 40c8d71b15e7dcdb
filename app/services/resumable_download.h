#pragma once

#include "platform/http_client.h"
#include "services/update_download.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

class PartWriter;
class QNetworkReply;

namespace kelto_update {

// Kept beside an unfinished ".part": the address it came from and the validator the server
// gave for it, which a range request must repeat in If-Range.
struct ResumeInfo
{
    QString url;
    QByteArray validator;
};

// The resume file's bytes as written by this version; nothing when either field is missing.
std::optional<ResumeInfo> parseResumeInfo(const QByteArray &bytes);

// One try at fetching an archive into "<archive>.part", continuing an earlier try when the
// server allows (a ".part.resume" file beside it keeps the address and the server's validator),
// and renaming it once complete. A failure that leaves good bytes keeps the ".part" for the
// next try; one that proves them wrong or too many deletes it. The bytes are written on a
// thread of their own (PartWriter), read in bounded steps.
class ResumableDownload
{
public:
    ResumableDownload(KeltoUpdate offer, QString archive, qint64 cap, Progress progress);
    ~ResumableDownload();

    ResumableDownload(const ResumableDownload &) = delete;
    ResumableDownload &operator=(const ResumableDownload &) = delete;

    QCoro::Task<Download> run();

    // The server sent another version of the archive than the kept bytes: the ".part" is gone
    // and a new try starts from the beginning.
    static bool changedOnServer(const Download &result);

private:
    void readResumeFile();
    bool openPart();
    HttpRequest request() const;
    bool checkHead();
    void streamToDisk();
    QString outcome(bool written);
    Download complete();
    void stop(const QString &why, bool discard);

    const KeltoUpdate m_offer;
    const QString m_archive;
    const QString m_partPath;
    const QString m_infoPath;
    const qint64 m_cap;
    const Progress m_progress;

    qint64 m_offset = 0;    // bytes of an earlier try that this response continues
    qint64 m_received = 0;  // bytes of this response
    qint64 m_expected = -1; // the whole archive, when known
    QByteArray m_validator;
    bool m_headTaken = false;
    QString m_failure;
    bool m_discard = false; // the ".part" is wrong or too long: never resume it

    QObject m_context; // drains the reply on this thread when the writer has room again
    std::unique_ptr<PartWriter> m_writer;
    QPointer<QNetworkReply> m_reply;
};

} // namespace kelto_update
