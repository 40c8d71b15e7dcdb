// The owner's console replies: the overview, account rows, codes, and the error of a refused
// reply.
#include "fuzz_support.h"

#include "admin/admin_blocks.h"
#include "admin/admin_rules.h"
#include "admin/client_io.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzzing::start(fuzzing::App::Core);
    const QJsonObject reply = fuzzing::object(data, size);
    clientio::errorOf(reply);
    admin::asOfText(reply);
    // A refused shape is a reading too: the tab shows its error view.
    try {
        admin::overviewSections(reply::objectOrEmpty(reply.value(QStringLiteral("overview"))));
    } catch (const admin::BadReply &) {
    }
    try {
        for (const QJsonObject &user : admin::list(reply, QStringLiteral("users"))) {
            admin::accountActions(user);
            admin::accountSubtitle(user);
        }
        for (const QJsonObject &code : admin::list(reply, QStringLiteral("codes"))) {
            admin::codeValue(code);
        }
        for (const QJsonObject &store : admin::list(reply, QStringLiteral("stores"))) {
            admin::isRootStore(store);
            admin::statusKey(admin::field(store, QStringLiteral("status")));
            admin::inr(store.value(QStringLiteral("amount")).toDouble());
        }
    } catch (const admin::BadReply &) {
    }
    return 0;
}
