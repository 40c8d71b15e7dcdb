#include "entry_names.h"
#include "install_error.h"
#include "install_layout.h"
#include "install_repair.h"
#include "sha256.h"
#include "signer_check.h"
#include "support/test_zip.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

#ifdef Q_OS_WIN
// clang-format off
#include <windows.h>
#include <wincrypt.h>
// clang-format on
#else
#include <csignal>
#include <sys/resource.h>
#endif

using test_zip::Entry;
using Tree = QMap<QString, QByteArray>;
Q_DECLARE_METATYPE(QList<test_zip::Entry>)

namespace {

// Every file of a folder by its relative path, with its bytes.
Tree treeOf(const QString &folder)
{
    Tree tree;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        tree.insert(QDir(folder).relativeFilePath(path), file.readAll());
    }
    return tree;
}

const Tree kOld = {{"solvane", "old program"}, {"data/app.so", "old app"}};
const Tree kNew = {{"solvane", "new program"}, {"data/app.so", "new app"}, {"data/added", "x"}};

QList<Entry> newArchive()
{
    Entry program = Entry::file("hub/solvane", "new program");
    program.mode = 0100755;
    return {Entry::folder("hub/"), program, Entry::folder("hub/data/"),
            Entry::file("hub/data/app.so", "new app"), Entry::file("hub/data/added", "x")};
}

#ifdef Q_OS_WIN
const QString kProgram = QStringLiteral("solvane.exe");
// The installer's kill hook ends it with TerminateProcess, which Windows reports as an exit.
constexpr int kKilled = 9;
#else
const QString kProgram = QStringLiteral("solvane");
constexpr int kKilled = -1; // SIGKILL: a crash as QProcess sees it
#endif

QByteArray readAll(const QString &path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

// The versioned layout's trees: the stand-in host reports its build from data/build.txt.
Tree hostTree(const QByteArray &build)
{
    return {{kProgram, readAll(QStringLiteral(FAKE_HOST_PATH))},
            {"data/build.txt", build},
            {"data/old-only", "kept"}};
}

QList<Entry> hostArchive()
{
    Entry program = Entry::file("hub/" + kProgram.toUtf8(), readAll(FAKE_HOST_PATH));
    program.mode = 0100755;
    return {Entry::folder("hub/"), program, Entry::file("hub/data/build.txt", "new"),
            Entry::file("hub/data/added", "x")};
}

Tree newHostTree()
{
    Tree tree = hostTree("new");
    tree.insert("data/added", "x");
    return tree;
}

#ifdef Q_OS_WIN
// The signer fixture's test root in the user's root store while one test runs.
class TrustedRoot
{
public:
    explicit TrustedRoot(const QByteArray &der)
    {
        m_store =
            CertOpenStore(CERT_STORE_PROV_SYSTEM_W, 0, 0, CERT_SYSTEM_STORE_CURRENT_USER, L"Root");
        if (m_store) {
            CertAddEncodedCertificateToStore(
                m_store, X509_ASN_ENCODING, reinterpret_cast<const BYTE *>(der.constData()),
                DWORD(der.size()), CERT_STORE_ADD_REPLACE_EXISTING, &m_certificate);
        }
    }
    ~TrustedRoot()
    {
        if (m_certificate) {
            CertDeleteCertificateFromStore(m_certificate); // frees it too
        }
        if (m_store) {
            CertCloseStore(m_store, 0);
        }
    }
    TrustedRoot(const TrustedRoot &) = delete;
    TrustedRoot &operator=(const TrustedRoot &) = delete;
    bool added() const { return m_certificate != nullptr; }

private:
    HCERTSTORE m_store = nullptr;
    PCCERT_CONTEXT m_certificate = nullptr;
};

bool underWine()
{
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version");
}
#endif

// A Unix mode's bits as QFile permissions (the owner's twice: "user" and "owner").
int modeFlags(int mode)
{
    int flags = 0;
    const QFile::Permission bits[] = {QFile::ExeOther, QFile::WriteOther, QFile::ReadOther,
                                      QFile::ExeGroup, QFile::WriteGroup, QFile::ReadGroup,
                                      QFile::ExeOwner, QFile::WriteOwner, QFile::ReadOwner};
    const QFile::Permission user[] = {QFile::ExeUser, QFile::WriteUser, QFile::ReadUser};
    for (int bit = 0; bit < 9; ++bit) {
        if (mode & (1 << bit)) {
            flags |= bits[bit];
            if (bit >= 6) {
                flags |= user[bit - 6];
            }
        }
    }
    return flags;
}

// Limits on the installer's own process, set between fork and exec (not on Windows).
struct ChildLimits
{
    qint64 fileSize = -1; // a full disk as the installer sees it; -1: none
};

} // namespace

class TestInstaller : public QObject
{
    Q_OBJECT

    QTemporaryDir m_root;
    QString m_install;
    QString m_program; // the hub's program, the installer's --program
    QString m_downloads;
    QString m_archive;
    QString m_log;
    QString m_lock;
    QString m_restartMarker;

    void writeTree(const QString &folder, const Tree &tree)
    {
        for (auto it = tree.cbegin(); it != tree.cend(); ++it) {
            const QString path = folder + u'/' + it.key();
            QDir().mkpath(QFileInfo(path).path());
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(it.value());
        }
    }

    void writeArchive(const QByteArray &bytes)
    {
        QFile file(m_archive);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }

    // The pid of a process that has ended: the hub, gone.
    static qint64 endedPid()
    {
        QProcess process;
        process.start(QStringLiteral(FAKE_HOST_PATH), {});
        process.waitForStarted();
        const qint64 pid = process.processId();
        process.waitForFinished();
        return pid;
    }

    QStringList arguments(bool restart = false)
    {
        QFile file(m_archive);
        file.open(QIODevice::ReadOnly);
        const QByteArray bytes = file.readAll();
        QStringList args = {"--install-folder",
                            m_install,
                            "--program",
                            m_program,
                            "--pid",
                            QString::number(endedPid()),
                            "--archive",
                            m_archive,
                            "--size",
                            QString::number(bytes.size()),
                            "--sha256",
                            QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex(),
                            "--lock",
                            m_lock,
                            "--log",
                            m_log};
        if (restart) {
            args << "--restart";
        }
        return args;
    }

    // Runs the installer to its end (or its own kill); its exit status, -1 when it crashed.
    int runInstaller(const QStringList &args, const QStringList &environment = {},
                     ChildLimits limits = {})
    {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const QString &pair : environment) {
            env.insert(pair.section(u'=', 0, 0), pair.section(u'=', 1));
        }
        process.setProcessEnvironment(env);
#ifndef Q_OS_WIN
        process.setChildProcessModifier([limits] {
            if (limits.fileSize >= 0) {
                const rlimit size{rlim_t(limits.fileSize), rlim_t(limits.fileSize)};
                setrlimit(RLIMIT_FSIZE, &size);
            }
            // A write past the limit fails with EFBIG, as on a full disk, instead of a signal.
            std::signal(SIGXFSZ, SIG_IGN);
        });
#else
        (void)limits;
#endif
        process.start(QStringLiteral(HUB_INSTALLER_PATH), args);
        if (!process.waitForStarted() || !process.waitForFinished(60000)) {
            return -2;
        }
        return process.exitStatus() == QProcess::CrashExit ? -1 : process.exitCode();
    }

    QString logText() const
    {
        QFile file(m_log);
        file.open(QIODevice::ReadOnly);
        return QString::fromUtf8(file.readAll());
    }

    // The versioned layout in place of the plain install folder: the launcher at the root and
    // the stand-in host's install "old" in its first folder.
    void makeVersioned()
    {
        QVERIFY(QDir(m_install).removeRecursively());
        writeTree(m_install, {{kProgram, readAll(LAUNCHER_PATH)}, {"app.current", "app-1\n"}});
        writeTree(m_install + "/app-1", hostTree("old"));
        m_program = m_install + "/app-1/" + kProgram;
        for (const QString &program : {m_install + u'/' + kProgram, m_program}) {
            QVERIFY(QFile::setPermissions(program,
                                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        }
    }

    // The tree of the folder the pointer names; empty when it names none.
    Tree currentTree() const
    {
        const auto folder = hub_installer::currentFolder(m_install.toStdString());
        return folder ? treeOf(QString::fromStdString(folder->generic_string())) : Tree();
    }

    // Starts what the shortcut starts, from the downloads folder; the host's line.
    QString launch(const QStringList &args)
    {
        QProcess process;
        process.setWorkingDirectory(m_downloads);
        process.start(m_install + u'/' + kProgram, args);
        if (!process.waitForStarted() || !process.waitForFinished(60000)) {
            return "did not run";
        }
        const QString line = QString::fromUtf8(process.readAllStandardOutput()).trimmed();
        if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 7) {
            return "ended with " + QString::number(process.exitCode()) + ": " + line +
                   QString::fromUtf8(process.readAllStandardError());
        }
        return line;
    }

    // A finished versioned install keeps one folder and the pointer beside the launcher.
    void verifyOneVersion() const
    {
        const QStringList entries =
            QDir(m_install).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        QCOMPARE(entries.size(), 3);
        QVERIFY(entries.contains(kProgram));
        QVERIFY(entries.contains("app.current"));
    }

    void verifyNoLeftovers() const
    {
        for (const char *suffix : {".update", ".previous", ".swap"}) {
            QVERIFY2(!QFileInfo::exists(m_install + suffix), suffix);
        }
    }

private slots:
    void init()
    {
        QVERIFY(m_root.isValid());
        m_install = m_root.path() + "/hub";
        m_downloads = m_root.path() + "/kelto_updates";
        m_archive = m_downloads + "/hub-2.zip";
        m_log = m_downloads + "/hub_install.log";
        m_lock = m_root.path() + "/nuvora-hub.lock";
        QDir(m_root.path()).removeRecursively();
        QVERIFY(QDir().mkpath(m_downloads));
        writeTree(m_install, kOld);
        m_program = m_install + "/solvane";
    }

    void sha256Vectors_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QByteArray>("digest");
        QTest::newRow("empty") << QByteArray()
                               << QByteArray("e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495"
                                             "991b7852b855");
        QTest::newRow("abc") << QByteArray("abc")
                             << QByteArray("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff"
                                           "61f20015ad");
        QTest::newRow("two blocks")
            << QByteArray("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq")
            << QByteArray("248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
        QTest::newRow("a million a") << QByteArray(1000000, 'a')
                                     << QByteArray("cdc76e5c9914fb9281a1c7e284d73e67f1809a48a4972"
                                                   "00e046d39ccc7112cd0");
    }
    void sha256Vectors()
    {
        QFETCH(QByteArray, input);
        QFETCH(QByteArray, digest);
        QCOMPARE(QByteArray::fromStdString(
                     hub_installer::sha256Hex({input.constData(), std::size_t(input.size())})),
                 digest);
        // Fed in uneven pieces across block edges, as the archive is read.
        hub_installer::Sha256 pieces;
        for (qsizetype at = 0, step = 1; at < input.size(); at += step, step = step * 3 % 97 + 1) {
            pieces.add(input.constData() + at, std::size_t(std::min(step, input.size() - at)));
        }
        QCOMPARE(QByteArray::fromStdString(pieces.hex()), digest);
    }

    void entryNames_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QString>("parts"); // joined by "|"; empty: refused
        QTest::newRow("plain") << QByteArray("hub/data/app.so") << "hub|data|app.so";
        QTest::newRow("backslashes") << QByteArray("hub\\data\\app.so") << "hub|data|app.so";
        QTest::newRow("dot parts") << QByteArray("./hub//data/./x") << "hub|data|x";
        QTest::newRow("absolute") << QByteArray("/etc/passwd") << "";
        QTest::newRow("absolute backslash") << QByteArray("\\\\server\\share") << "";
        QTest::newRow("climbs") << QByteArray("hub/../../x") << "";
        QTest::newRow("climbs with backslashes") << QByteArray("hub\\..\\..\\x") << "";
        QTest::newRow("drive") << QByteArray("C:/Windows/x") << "";
        QTest::newRow("stream") << QByteArray("hub/solvane.exe:evil") << "";
        QTest::newRow("device") << QByteArray("hub/CON") << "";
        QTest::newRow("device with extension") << QByteArray("hub/nul.txt") << "";
        QTest::newRow("numbered device") << QByteArray("hub/Com1.dll") << "";
        QTest::newRow("printer port") << QByteArray("hub/lpt9") << "";
        QTest::newRow("not a device") << QByteArray("hub/com10") << "hub|com10";
        QTest::newRow("console-like name") << QByteArray("hub/console") << "hub|console";
        QTest::newRow("trailing dot") << QByteArray("hub/app.") << "";
        QTest::newRow("trailing space") << QByteArray("hub/app ") << "";
        QTest::newRow("windows-only character") << QByteArray("hub/a?b") << "";
        QTest::newRow("control character") << QByteArray("hub/a\nb") << "";
        QTest::newRow("non-ASCII") << QByteArray("hub/caf\xc3\xa9") << "";
        QTest::newRow("empty") << QByteArray("") << "";
    }
    void entryNames()
    {
        QFETCH(QByteArray, name);
        QFETCH(QString, parts);
        const hub_installer::EntryName parsed = hub_installer::parseEntryName(name.toStdString());
        QStringList got;
        for (const std::string &part : parsed.parts) {
            got << QString::fromStdString(part);
        }
        QCOMPARE(got.join(u'|'), parts);
        QCOMPARE(parsed.error.empty(), !parts.isEmpty());
    }

    void qtConf_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("safe");
        QTest::newRow("relative plug-ins") << QByteArray("[Paths]\nPlugins = plugins\n") << true;
        QTest::newRow("other sections")
            << QByteArray("[Platforms]\nWindowsArguments = C:x\n") << true;
        QTest::newRow("absolute prefix") << QByteArray("[Paths]\r\nPrefix=C:/evil\r\n") << false;
        QTest::newRow("rooted") << QByteArray("[paths]\nPlugins=\\\\server\\share\n") << false;
        QTest::newRow("climbs") << QByteArray("[Paths]\nPlugins = \"../../x\"\n") << false;
        QTest::newRow("environment") << QByteArray("[Paths]\nPlugins=$(APPDATA)/x\n") << false;
    }
    void qtConf()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, safe);
        QCOMPARE(hub_installer::qtConfProblem(text.toStdString()).empty(), safe);
    }

    void installs_data()
    {
        QTest::addColumn<QList<Entry>>("entries");
        QTest::newRow("made by a Unix tool") << newArchive();
        // Windows tools write "\" and no Unix modes; the host byte says MS-DOS.
        QList<Entry> windows;
        for (Entry entry : newArchive()) {
            entry.name.replace('/', '\\');
            entry.host = 0;
            entry.mode = 0;
            windows << entry;
        }
        QTest::newRow("made by a Windows tool with backslashes") << windows;
        QList<Entry> loose = newArchive();
        for (Entry &entry : loose) {
            entry.mode = entry.name.endsWith('/') ? 0040777 : 0100777;
            entry.deflated = true;
        }
        QTest::newRow("every mode 0777, deflated") << loose;
    }
    void installs()
    {
        QFETCH(QList<Entry>, entries);
        writeArchive(test_zip::make(entries));
        QCOMPARE(runInstaller(arguments()), 0);
        QCOMPARE(treeOf(m_install), kNew);
        verifyNoLeftovers();
        QVERIFY(!QFileInfo::exists(m_archive));
        QVERIFY(logText().contains("installed"));
#ifndef Q_OS_WIN
        // Our modes only: nothing writable by group or others; executable as the archive said.
        QMap<QString, bool> executable;
        for (const Entry &entry : entries) {
            executable.insert(QString::fromUtf8(entry.name.mid(4)).replace(u'\\', u'/'),
                              entry.mode & 0111);
        }
        QDirIterator it(m_install, QDir::AllEntries | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QFileInfo info(it.next());
            const QFile::Permissions mode = info.permissions();
            QVERIFY2(!(mode & (QFile::WriteGroup | QFile::WriteOther)),
                     qPrintable(info.filePath()));
            const bool runs =
                info.isDir() || executable.value(QDir(m_install).relativeFilePath(info.filePath()));
            QCOMPARE(bool(mode & QFile::ExeOther), runs);
        }
        QCOMPARE(QFileInfo(m_install).permissions() & (QFile::WriteGroup | QFile::WriteOther),
                 QFile::Permissions());
#endif
    }

    // The update lays its tree over the install: what the archive does not mention stays,
    // with our modes; where both have a name the new tree's entry wins, a file over a folder.
    void carriesOverWhatTheArchiveLacks_data()
    {
        QTest::addColumn<QString>("oldPath");
        QTest::addColumn<int>("oldMode");
        QTest::addColumn<bool>("kept");
        QTest::addColumn<int>("keptMode");
        QTest::newRow("a file the archive lacks") << "notes/readme.txt" << 0644 << true << 0644;
        QTest::newRow("a world-writable program") << "tools/run" << 0777 << true << 0755;
        QTest::newRow("a folder where the new tree has a file")
            << "data/added/inner" << 0644 << false << 0;
    }
    void carriesOverWhatTheArchiveLacks()
    {
        QFETCH(QString, oldPath);
        QFETCH(int, oldMode);
        QFETCH(bool, kept);
        QFETCH(int, keptMode);
        writeTree(m_install, {{oldPath, "from the old install"}});
        const QString old = m_install + u'/' + oldPath;
        QVERIFY(QFile::setPermissions(old, QFile::Permissions(modeFlags(oldMode))));
        writeArchive(test_zip::make(newArchive()));
        QCOMPARE(runInstaller(arguments()), 0);
        Tree expected = kNew;
        if (kept) {
            expected.insert(oldPath, "from the old install");
        }
        QCOMPARE(treeOf(m_install), expected);
#ifndef Q_OS_WIN
        if (kept) {
            QCOMPARE(int(QFileInfo(old).permissions() & modeFlags(0777)), modeFlags(keptMode));
        }
#else
        Q_UNUSED(keptMode);
#endif
        verifyNoLeftovers();
    }

    void refuses_data()
    {
        QTest::addColumn<QByteArray>("archive");
        QTest::addColumn<QString>("why");
        const auto with = [](const Entry &extra) {
            QList<Entry> entries = newArchive();
            entries << extra;
            return test_zip::make(entries);
        };
        QTest::newRow("zip slip") << with(Entry::file("hub/../../evil", "x")) << "leads out";
        QTest::newRow("zip slip, backslashes")
            << with(Entry::file("hub\\..\\..\\evil", "x")) << "leads out";
        QTest::newRow("absolute") << with(Entry::file("/tmp/evil", "x")) << "absolute";
        QTest::newRow("drive letter") << with(Entry::file("C:\\evil", "x")) << "drive";
        QTest::newRow("stream") << with(Entry::file("hub/solvane:evil", "x")) << "stream";
        QTest::newRow("device name") << with(Entry::file("hub/data/AUX.dll", "x")) << "device";
        QTest::newRow("trailing dot")
            << with(Entry::file("hub/data/app.so.", "x")) << "dot or a space";
        QTest::newRow("duplicate by case")
            << with(Entry::file("hub/DATA/App.so", "x")) << "duplicate";
        QTest::newRow("file and folder of one name")
            << with(Entry::file("hub/solvane/x", "x")) << "both named";
        QTest::newRow("link") << with(Entry::link("hub/data/evil", "/etc")) << "link";
        QTest::newRow("link from a non-Unix host")
            << with(Entry::link("hub/data/evil", "C:\\Windows", 0)) << "link";
        QTest::newRow("several top-level folders")
            << with(Entry::file("other/solvane", "x")) << "more than one top-level";
        QTest::newRow("file beside the top-level folder")
            << with(Entry::file("README", "x")) << "beside its top-level";
        QTest::newRow("nothing to install")
            << test_zip::make({Entry::folder("hub/")}) << "empty update";
        QTest::newRow("not a zip") << QByteArray("not a zip at all") << "cannot read the archive";
        // A small archive that claims a few bytes and inflates to far more: unpacking stops
        // before the extra is written.
        Entry bomb = Entry::file("hub/data/bomb", QByteArray(8 << 20, '\0'));
        bomb.deflated = true;
        bomb.declaredSize = 1000;
        QTest::newRow("sizes that lie") << with(bomb) << "sizes are false";
    }
    void refuses()
    {
        QFETCH(QByteArray, archive);
        QFETCH(QString, why);
        writeArchive(archive);
        // A file may not grow past 64 KiB: a bomb that wrote past its declared size would fail
        // on writing instead of on its count.
        QCOMPARE(runInstaller(arguments(), {}, {64 << 10}), 1);
        QVERIFY2(logText().contains(why), qPrintable(logText()));
        QCOMPARE(treeOf(m_install), kOld);
        verifyNoLeftovers();
        QVERIFY(!QFileInfo::exists(m_root.path() + "/evil"));
        QVERIFY(QFileInfo::exists(m_archive)); // kept for the log's reader; never installed
    }

    void refusesAnArchiveThatChanged_data()
    {
        QTest::addColumn<QString>("option");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("why");
        QTest::newRow("size") << "--size"
                              << "12"
                              << "not 12";
        QTest::newRow("sha256") << "--sha256" << QString(64, u'0') << "sha256";
    }
    void refusesAnArchiveThatChanged()
    {
        QFETCH(QString, option);
        QFETCH(QString, value);
        QFETCH(QString, why);
        writeArchive(test_zip::make(newArchive()));
        QStringList args = arguments();
        args[args.indexOf(option) + 1] = value;
        QCOMPARE(runInstaller(args), 1);
        QVERIFY2(logText().contains(why), qPrintable(logText()));
        QCOMPARE(treeOf(m_install), kOld);
    }

    void fullTarget()
    {
#ifdef Q_OS_WIN
        QSKIP("the full target is a per-process file-size limit, which Windows lacks");
#endif
        Entry big = Entry::file("hub/data/big", QByteArray(256 << 10, 'b'));
        QList<Entry> entries = newArchive();
        entries << big;
        writeArchive(test_zip::make(entries));
        QCOMPARE(runInstaller(arguments(), {}, {64 << 10}), 1);
        QVERIFY2(logText().contains("cannot write"), qPrintable(logText()));
        QCOMPARE(treeOf(m_install), kOld);
        verifyNoLeftovers();
    }

    void readOnlyTarget()
    {
#ifdef Q_OS_WIN
        QSKIP("a folder's read-only attribute does not stop new files on Windows");
#else
        if (geteuid() == 0) {
            QSKIP("root writes into read-only folders");
        }
        writeArchive(test_zip::make(newArchive()));
        QFile::setPermissions(m_root.path(), QFile::ReadOwner | QFile::ExeOwner);
        const int status = runInstaller(arguments());
        QFile::setPermissions(m_root.path(),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QCOMPARE(status, 1);
        QCOMPARE(treeOf(m_install), kOld);
        verifyNoLeftovers();
#endif
    }

    // The log keeps every failure until an install works; that one replaces it.
    void logKeepsFailuresUntilASuccess()
    {
        writeArchive("broken");
        QCOMPARE(runInstaller(arguments()), 1);
        QCOMPARE(runInstaller(arguments()), 1);
        QCOMPARE(logText().count("cannot read the archive"), 2);
        writeArchive(test_zip::make(newArchive()));
        QCOMPARE(runInstaller(arguments()), 0);
        QVERIFY(!logText().contains("cannot read the archive"));
        QVERIFY(logText().contains("installed"));
    }

    // With the restart the hub starts again in the downloads folder: the new build once
    // installed, else the old one; in the versioned layout through the launcher.
    void restartsFromTheDownloadsFolder_data()
    {
        QTest::addColumn<bool>("versioned");
        QTest::addColumn<bool>("good");
        QTest::addColumn<QString>("started");
        QTest::newRow("installed: the new program") << false << true << "new";
        QTest::newRow("failed: the old program") << false << false << "old";
        QTest::newRow("versioned, installed: the new program") << true << true << "new";
        QTest::newRow("versioned, failed: the old program") << true << false << "old";
    }
    void restartsFromTheDownloadsFolder()
    {
        QFETCH(bool, versioned);
        QFETCH(bool, good);
        QFETCH(QString, started);
        if (versioned) {
            makeVersioned();
        } else {
            QVERIFY(QDir(m_install).removeRecursively());
            writeTree(m_install, hostTree("old"));
            m_program = m_install + u'/' + kProgram;
            QVERIFY(QFile::setPermissions(m_program,
                                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        }
        const QString marker = m_root.path() + "/started";
        writeArchive(good ? test_zip::make(hostArchive()) : QByteArray("broken"));
        QCOMPARE(runInstaller(arguments(true), {"FAKE_HOST_MARK=" + marker}), good ? 0 : 1);
        QTRY_VERIFY(QFileInfo::exists(marker));
        const QString line = QString::fromUtf8(readAll(marker));
        QCOMPARE(line.section(u'|', 0, 0), started);
        QCOMPARE(QFileInfo(line.section(u'|', 1, 1)).canonicalFilePath(),
                 QFileInfo(m_downloads).canonicalFilePath());
    }

    void aRunningHubBlocksTheInstall()
    {
        QLockFile hub(m_lock);
        QVERIFY(hub.tryLock(0));
        writeArchive(test_zip::make(newArchive()));
        QCOMPARE(runInstaller(arguments()), 1);
        QVERIFY2(logText().contains("a hub is running"), qPrintable(logText()));
        QCOMPARE(treeOf(m_install), kOld);
    }

    // While the installer holds the instance lock, a hub that starts finds it taken and does
    // not take it as stale; once it is done, the hub starts.
    void holdsTheLockAHubTakes()
    {
#ifdef Q_OS_WIN
        QSKIP("the installer stops itself with SIGSTOP here; Windows has no such stop");
#else
        writeArchive(test_zip::make(newArchive()));
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HUB_INSTALLER_TEST_STOP_AFTER", "locked");
        process.setProcessEnvironment(env);
        process.start(QStringLiteral(HUB_INSTALLER_PATH), arguments());
        QVERIFY(process.waitForStarted());
        const QString stat = QString("/proc/%1/stat").arg(process.processId());
        QTRY_VERIFY([&stat] {
            QFile file(stat);
            return file.open(QIODevice::ReadOnly) && file.readAll().contains(") T ");
        }());
        QLockFile hub(m_lock);
        hub.setStaleLockTime(0);
        QVERIFY(!hub.tryLock(0));
        ::kill(pid_t(process.processId()), SIGCONT);
        QVERIFY(process.waitForFinished());
        QCOMPARE(process.exitCode(), 0);
        QVERIFY(hub.tryLock(0));
#endif
    }

    // Killed at any step, the installer leaves an install that starts: the old or the new
    // one, never a mix, at once where the system can exchange two folders, else after the
    // host's repair. A hub then takes the lock, and the next install cleans up and works.
    void killMatrix_data()
    {
        QTest::addColumn<QString>("step");
        QTest::addColumn<bool>("exchange");
#ifndef Q_OS_WIN // Windows cannot exchange two folders
        for (const char *step : {"locked", "verified", "checked", "unpacking", "unpacked",
                                 "carried-over", "exchanged", "swapped", "unlocked"}) {
            QTest::addRow("exchange, %s", step) << step << true;
        }
#endif
        for (const char *step :
             {"unpacked", "journal", "moved-aside", "moved-in", "swapped", "unlocked"}) {
            QTest::addRow("two steps, %s", step) << step << false;
        }
    }
    void killMatrix()
    {
        QFETCH(QString, step);
        QFETCH(bool, exchange);
        writeArchive(test_zip::make(newArchive()));
        QStringList env = {"HUB_INSTALLER_TEST_KILL_AFTER=" + step};
        if (!exchange) {
            env << "HUB_INSTALLER_TEST_NO_EXCHANGE=1";
        }
        QCOMPARE(runInstaller(arguments(), env), kKilled);
        if (exchange) {
            const Tree now = treeOf(m_install);
            QVERIFY(now == kOld || now == kNew);
        }
        QVERIFY(hub_installer::repairInstall(m_install.toStdString()));
        const Tree repaired = treeOf(m_install);
        QVERIFY(repaired == kOld || repaired == kNew);

        QLockFile hub(m_lock);
        QVERIFY(hub.tryLock(0));
        hub.unlock();

        if (!QFileInfo::exists(m_archive)) {
            QCOMPARE(repaired, kNew); // it got as far as removing the archive
            writeArchive(test_zip::make(newArchive()));
        }
        QCOMPARE(runInstaller(arguments()), 0);
        QCOMPARE(treeOf(m_install), kNew);
        verifyNoLeftovers();
    }

    // Every PE file of a new tree, whatever its name or folder, must be signed by the running
    // program's signer, and every qt.conf must keep its paths inside the tree. The files come
    // from tests/signed_files.sh (signed with osslsigncode under a test root made for the run).
    void signerCheck_data()
    {
        QTest::addColumn<QString>("fixture"); // the fixture's file, or qt.conf text
        QTest::addColumn<QString>("name");    // its name in the new tree
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<bool>("trusted"); // the test root is in the user's root store
        QTest::newRow("signed by the same signer") << "signed-ours.exe"
                                                   << "solvane.exe" << true << true;
        QTest::newRow("a plug-in signed by the same signer")
            << "signed-ours.exe"
            << "platforms/qwindows.dll" << true << true;
        QTest::newRow("unsigned") << "unsigned.exe"
                                  << "solvane.exe" << false << true;
        QTest::newRow("signed by another signer") << "signed-theirs.exe"
                                                  << "data/app.dll" << false << true;
        QTest::newRow("signed, then altered") << "altered.exe"
                                              << "solvane.exe" << false << true;
        QTest::newRow("unsigned code under a plug-in folder's other name")
            << "unsigned.exe"
            << "imageformats/readme.txt" << false << true;
        QTest::newRow("qt.conf inside the tree") << "[Paths]\nPlugins = .\n"
                                                 << "qt.conf" << true << true;
        QTest::newRow("qt.conf leading out") << "[Paths]\nPlugins = C:/Users/Public\n"
                                             << "qt.conf" << false << true;
        // A signature under a root the system does not trust is no signature: the program
        // counts as a developer's unsigned build, which takes an unsigned update.
        QTest::newRow("the program's root not trusted") << "unsigned.exe"
                                                        << "solvane.exe" << true << false;
    }
    void signerCheck()
    {
#ifndef Q_OS_WIN
        QSKIP("Authenticode and WinVerifyTrust are Windows's");
#else
        QFETCH(QString, fixture);
        QFETCH(QString, name);
        QFETCH(bool, accepted);
        QFETCH(bool, trusted);
        if (!trusted && underWine()) {
            QSKIP("Wine's WinVerifyTrust accepts a signature whatever root it leads to");
        }
        const QString files = QStringLiteral(SIGNED_FILES_DIR);
        QVERIFY2(QFileInfo::exists(files + "/root.der"), "run through ctest: its fixture signs");
        std::optional<TrustedRoot> root;
        if (trusted) {
            root.emplace(readAll(files + "/root.der"));
            QVERIFY(root->added());
        }

        const QString tree = m_root.path() + "/tree";
        writeTree(tree, {{name, fixture.endsWith(".exe") ? readAll(files + u'/' + fixture)
                                                         : fixture.toUtf8()}});
        QString refusal;
        try {
            hub_installer::checkSigners((files + "/signed-ours.exe").toStdWString(),
                                        tree.toStdWString());
        } catch (const hub_installer::InstallError &error) {
            refusal = QString::fromUtf8(error.what());
        }
        QVERIFY2(refusal.isEmpty() == accepted, qPrintable(refusal));
#endif
    }

    // The hub hands the installer the root of the versioned layout, whether the launcher
    // started it or it was started from its folder directly.
    void installFolderOfTheRunningHost_data()
    {
        QTest::addColumn<bool>("versioned");
        QTest::newRow("plain install folder") << false;
        QTest::newRow("a folder of the versioned layout") << true;
    }
    void installFolderOfTheRunningHost()
    {
        QFETCH(bool, versioned);
        if (versioned) {
            makeVersioned();
        }
        const QString programFolder = QFileInfo(m_program).path();
        QCOMPARE(QString::fromStdString(
                     hub_installer::installFolderOf(programFolder.toStdString()).generic_string()),
                 QDir::cleanPath(versioned ? m_install : programFolder));
    }

    // The versioned layout: the new build gets its own folder, the pointer names it, the old
    // folder goes, and the launcher starts the new host with the arguments it was given.
    void versionedInstall()
    {
        makeVersioned();
        writeArchive(test_zip::make(hostArchive()));
        QCOMPARE(runInstaller(arguments()), 0);
        QCOMPARE(readAll(m_install + "/app.current"), QByteArray("app-2\n"));
        QCOMPARE(currentTree(), newHostTree());
        verifyOneVersion();
        QVERIFY(!QFileInfo::exists(m_archive));
        QCOMPARE(launch({"two words", "--x"}).section(u'|', 2), QString("two words|--x"));
        QCOMPARE(launch({}).section(u'|', 0, 0), QString("new"));
    }

    // The launcher refuses a pointer that names anything but a versioned folder of its own.
    void launcherRefusesABadPointer_data()
    {
        QTest::addColumn<QByteArray>("pointer");
        QTest::newRow("a folder that is not there") << QByteArray("app-9\n");
        QTest::newRow("a path out of the root") << QByteArray("../app-1\n");
        QTest::newRow("not a versioned name") << QByteArray("data\n");
    }
    void launcherRefusesABadPointer()
    {
        QFETCH(QByteArray, pointer);
        makeVersioned();
        QFile file(m_install + "/app.current");
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(pointer);
        file.close();
        QVERIFY(launch({}).startsWith("ended with 1: "));
    }

    // Killed at any step, the versioned install leaves what the shortcut starts in place:
    // the launcher starts the old host or the new one, from a whole tree, never a mix, with
    // no repair. The next install clears what the killed one left and works.
    void versionedKillMatrix_data()
    {
        QTest::addColumn<QString>("step");
        for (const char *step :
             {"locked", "verified", "checked", "unpacking", "unpacked",
#ifdef Q_OS_WIN
              "signers",
#endif
              "carried-over", "pointer-written", "pointed", "swapped", "unlocked"}) {
            QTest::newRow(step) << QString(step);
        }
    }
    void versionedKillMatrix()
    {
        QFETCH(QString, step);
        makeVersioned();
        writeArchive(test_zip::make(hostArchive()));
        QCOMPARE(runInstaller(arguments(), {"HUB_INSTALLER_TEST_KILL_AFTER=" + step}), kKilled);

        const QString started = launch({}).section(u'|', 0, 0);
        QVERIFY2(started == "old" || started == "new", qPrintable(started));
        QCOMPARE(currentTree(), started == "old" ? hostTree("old") : newHostTree());

        QLockFile hub(m_lock);
        QVERIFY(hub.tryLock(0));
        hub.unlock();
        if (!QFileInfo::exists(m_archive)) {
            QCOMPARE(started, QString("new")); // it got as far as removing the archive
            writeArchive(test_zip::make(hostArchive()));
        }
        // The next hub runs from the folder the pointer names.
        m_program = QString::fromStdString(
                        hub_installer::currentFolder(m_install.toStdString())->generic_string()) +
                    u'/' + kProgram;
        QCOMPARE(runInstaller(arguments()), 0);
        QCOMPARE(currentTree(), newHostTree());
        verifyOneVersion();
        QCOMPARE(launch({}).section(u'|', 0, 0), QString("new"));
    }
};

QTEST_GUILESS_MAIN(TestInstaller)
#include "test_installer.moc"
