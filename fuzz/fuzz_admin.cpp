// The owner's console replies: the reading rules, the error of a refused reply, and every tab's
// view built from the reply.
#include "fuzz_support.h"

#include "pages/console/blocks.h"
#include "pages/console/rules.h"
#include "pages/console/tabs.h"
#include "services/client_io.h"

#include <QWidget>
#include <memory>

namespace {

using View = QWidget *(*)(const QJsonObject &, admin::Reload);

// Matches the View signature by fixing the access view's search text to "asha", so it joins the
// loop over every tab.
QWidget *appAccessSearched(const QJsonObject &reply, admin::Reload reload)
{
    return admin::appAccessView(reply, std::move(reload), QStringLiteral("asha"));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzzing::start(fuzzing::App::Widgets);
    const QJsonObject reply = fuzzing::object(data, size);
    // Results are discarded; each call only runs a reader over the input.
    clientio::errorOf(reply);
    admin::asOfText(reply);
    // A refused shape is a reading too: the tab shows its error view.
    try {
        admin::overviewSections(reply::objectOrEmpty(reply.value(QStringLiteral("overview"))));
    } catch (const admin::BadReply &) {
    }
    // One try covers all three lists, so a BadReply while reading users skips codes and stores for
    // this input.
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
    // Each view is built with an empty Reload; a BadReply from one view skips only that view.
    for (const View view :
         {&admin::overviewView, &admin::chairmanView, &admin::approvalsView, &admin::peopleView,
          &admin::storesView, &admin::ordersView, &admin::codesView, &admin::messagesView,
          &admin::vendorReviewsView, &admin::activityView, &appAccessSearched}) {
        try {
            // The unique_ptr deletes each view with its children; resize then adjustSize runs its
            // layout at the hub's window size.
            const std::unique_ptr<QWidget> shown(view(reply, {}));
            shown->resize(1280, 720);
            shown->adjustSize();
        } catch (const admin::BadReply &) {
        }
    }
    return 0;
}
