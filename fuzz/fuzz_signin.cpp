// The sign-in replies of insights and of the owner's console: login, two-step code and (for
// the console) the owner check all read the input, answered with a status the first byte picks.
#include "fuzz_support.h"

#include "platform/secret_store.h"
#include "services/admin_api.h"
#include "services/myself_api.h"

#include <qcoro/qcorotask.h>

namespace {

std::unique_ptr<fuzzing::ReplyHttp> client(int status, const QByteArray &body)
{
    auto http = std::make_unique<fuzzing::ReplyHttp>();
    http->status = status;
    http->body = body;
    return http;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzzing::start(fuzzing::App::Core);
    static const bool once = [] {
        services::setSecrets(std::make_unique<MemorySecretStore>());
        return true;
    }();
    Q_UNUSED(once);
    if (size == 0) {
        return 0;
    }
    static constexpr int kStatuses[] = {200, 401, 403, 429, 500, 201};
    const int status = kStatuses[data[0] % std::size(kStatuses)];
    const QByteArray body = fuzzing::bytes(data + 1, size - 1);
    const QString base = QStringLiteral("http://127.0.0.1:1");

    MyselfApi myself(client(status, body), base);
    QCoro::waitFor(myself.signIn(QStringLiteral("asha"), QStringLiteral("asha-pass")));
    QCoro::waitFor(myself.mfa(QStringLiteral("t"), QStringLiteral("123456")));

    AdminApi admin(client(status, body), base);
    QCoro::waitFor(admin.signIn(QStringLiteral("owner"), QStringLiteral("owner-pass")));
    QCoro::waitFor(admin.mfa(QStringLiteral("t"), QStringLiteral("123456")));
    return 0;
}
