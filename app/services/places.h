#pragma once

#include "platform/notifier.h"

#include <QFuture>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QSet>
#include <QString>
#include <qcoro/qcorotask.h>

// A placement as the server sent it: shown, never interpreted beyond its few fields.
using KeltoPlace = QJsonObject;

// The store of the small pieces of content the server places around every page: the current
// list for the language at start, and the ids the user closed today. Module state; one per
// process.
namespace KeltoPlaces {

// The current list, in server order. Filled from the cache at start, replaced by a good
// reply, never emptied by a failed one.
Notifier<QList<KeltoPlace>> &items();

// Ids closed today (UTC+05:30). Computed once at start, then only grows during the run.
Notifier<QSet<QString>> &closed();

// Applies the cached list and today's closed ids at once, then fetches the list in the
// background. Runs once per process; every call returns the one shared run, which the host
// does not wait for.
QFuture<void> start();

// Fetches the list for a language; a good reply replaces `items` and that language's cache.
// True when it did.
QCoro::Task<bool> refresh(const QString &language);

// The object elements of a JSON list, in order; anything else gives none.
QList<KeltoPlace> list(const QJsonValue &value);

// Hides an item for the rest of today, here and after a restart.
void close(const QString &id);

// Opens an item's link when it is https, http, tel or mailto; anything else does nothing.
void open(const QString &link);

// Today's date in UTC+05:30 as yyyy-MM-dd, from the clock service.
QString today();

// The language whose list is cached and fetched: the stored "app_lang", "en" when missing.
QString storedLanguage();

// A field as text, trimmed; "" when missing or null.
QString text(const KeltoPlace &item, const QString &key);
// A field as text exactly as sent (element fields and colours); "" when missing or null.
QString rawText(const KeltoPlace &item, const QString &key);
// The item's identity: its "id" field as text.
inline QString id(const KeltoPlace &item)
{
    return text(item, QStringLiteral("id"));
}

// Test seam: forget the run (started flag, lists, pending fetch results).
void resetForTest();

} // namespace KeltoPlaces
