/*
 * Checks an extracted update before it is installed. qtConfProblem scans qt.conf text for [Paths]
 * values that could reach outside the install. On Windows, checkSigners walks the tree, compares
 * each PE file's Authenticode signer thumbprint with the running program's, and runs qtConfProblem
 * on each qt.conf. The first problem goes to fail with the file's path relative to the tree.
 */
#include "signer_check.h"

#include "file_system.h"
#include "install_error.h"

#include <algorithm>
#include <fstream>

#ifdef _WIN32
// clang-format off
#include <windows.h>
#include <softpub.h>
#include <wincrypt.h>
#include <wintrust.h>
// clang-format on
#endif

namespace hub_installer {
namespace {

// Strips spaces, tabs and the carriage return of a CRLF line end; other whitespace stays.
std::string_view trimmed(std::string_view text)
{
    const auto space = [](char c) {
        return c == ' ' || c == '\t' || c == '\r';
    };
    while (!text.empty() && space(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && space(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

// Different lengths never match. Each byte pair is compared after tolower, with the cast to
// unsigned char that tolower needs for bytes above 127.
bool equalsIgnoringCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

bool climbs(std::string_view value)
{
    std::size_t start = 0;
    while (start <= value.size()) {
        const std::size_t end = std::min(value.find_first_of("/\\", start), value.size());
        if (value.substr(start, end - start) == "..") {
            return true;
        }
        start = end + 1;
    }
    return false;
}

} // namespace

std::string qtConfProblem(std::string_view text)
{
    bool inPaths = false;
    while (!text.empty()) {
        // With no newline left, min takes the rest of the text as the line, and the second min
        // stops the prefix removal at the end.
        const std::size_t end = std::min(text.find('\n'), text.size());
        const std::string_view line = trimmed(text.substr(0, end));
        text.remove_prefix(std::min(end + 1, text.size()));
        if (line.empty() || line.front() == ';' || line.front() == '#') {
            continue;
        }
        if (line.front() == '[') {
            // A header turns checking on only for [Paths], in any case; the next header turns it
            // off again.
            inPaths = equalsIgnoringCase(line, "[Paths]");
            continue;
        }
        const std::size_t equals = line.find('=');
        if (!inPaths || equals == std::string_view::npos) {
            continue;
        }
        std::string_view value = trimmed(line.substr(equals + 1));
        // Surrounding double quotes are dropped first, so a quoted "/opt" still counts as
        // absolute.
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
            value = value.substr(1, value.size() - 2);
        }
        if (!value.empty() && (value.front() == '/' || value.front() == '\\')) {
            return "qt.conf names an absolute path";
        }
        // Any colon fails, so both C:/x and a value with a scheme are refused.
        if (value.find(':') != std::string_view::npos) {
            return "qt.conf names a drive";
        }
        if (value.find('$') != std::string_view::npos) {
            return "qt.conf takes a path from the environment";
        }
        if (climbs(value)) {
            return "qt.conf leads out of the install";
        }
    }
    return {};
}

#ifdef _WIN32
namespace {

struct Signature
{
    bool valid = false;
    std::string thumbprint; // SHA-1 of the signer's certificate, hex
};

// Verifies the embedded signature with no UI, no revocation check and URL retrieval from cache
// only. It then takes the SHA-1 hash of the first signer's leaf certificate (chain index 0) as 40
// hex digits. valid is set only when verification and the hash read both succeed.
Signature signatureOf(const fs::path &file)
{
    WINTRUST_FILE_INFO fileInfo{};
    fileInfo.cbStruct = sizeof fileInfo;
    fileInfo.pcwszFilePath = file.c_str();
    WINTRUST_DATA data{};
    data.cbStruct = sizeof data;
    data.dwUIChoice = WTD_UI_NONE;
    data.fdwRevocationChecks = WTD_REVOKE_NONE;
    data.dwUnionChoice = WTD_CHOICE_FILE;
    data.pFile = &fileInfo;
    data.dwStateAction = WTD_STATEACTION_VERIFY;
    data.dwProvFlags = WTD_CACHE_ONLY_URL_RETRIEVAL;
    GUID action = WINTRUST_ACTION_GENERIC_VERIFY_V2;

    Signature signature;
    if (WinVerifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &action, &data) == ERROR_SUCCESS) {
        CRYPT_PROVIDER_DATA *provider = WTHelperProvDataFromStateData(data.hWVTStateData);
        CRYPT_PROVIDER_SGNR *signer =
            provider ? WTHelperGetProvSignerFromChain(provider, 0, FALSE, 0) : nullptr;
        BYTE hash[20];
        DWORD size = sizeof hash;
        if (signer && signer->csCertChain > 0 &&
            CertGetCertificateContextProperty(signer->pasCertChain[0].pCert, CERT_SHA1_HASH_PROP_ID,
                                              hash, &size)) {
            static const char digits[] = "0123456789abcdef";
            for (DWORD i = 0; i < size; ++i) {
                signature.thumbprint += digits[hash[i] >> 4];
                signature.thumbprint += digits[hash[i] & 0xf];
            }
            signature.valid = true;
        }
    }
    // The close call runs whether or not verification succeeded, so the state data opened by the
    // verify call is released.
    data.dwStateAction = WTD_STATEACTION_CLOSE;
    WinVerifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &action, &data);
    return signature;
}

// Reads at most size bytes; a shorter or unopenable file gives fewer, possibly none, because
// gcount trims the result.
std::string head(const fs::path &file, std::size_t size)
{
    std::ifstream in(file, std::ios::binary);
    std::string bytes(size, '\0');
    in.read(bytes.data(), std::streamsize(size));
    bytes.resize(std::size_t(in.gcount()));
    return bytes;
}

std::string shown(const fs::path &file, const fs::path &tree)
{
    return display(file.lexically_relative(tree));
}

} // namespace

void checkSigners(const fs::path &program, const fs::path &tree)
{
    const Signature own = signatureOf(program);
    if (!own.valid) {
        return; // an unsigned build (a developer's) takes an unsigned update
    }
    // 64 << 10 is 65,536 bytes, both the size limit and the read length for qt.conf.
    constexpr std::uintmax_t kQtConfLimit = 64 << 10;
    for (const fs::directory_entry &entry : fs::recursive_directory_iterator(tree)) {
        if (!entry.is_regular_file()) {
            continue;
        }
        const fs::path &file = entry.path();
        if (equalsIgnoringCase(display(file.filename()), "qt.conf")) {
            // A qt.conf over the limit fails outright rather than being judged on its first 64
            // KiB.
            if (entry.file_size() > kQtConfLimit) {
                fail("qt.conf is too large: " + shown(file, tree));
            }
            const std::string problem = qtConfProblem(head(file, kQtConfLimit));
            if (!problem.empty()) {
                fail(problem + ": " + shown(file, tree));
            }
        }
        // PE files are found by their first two bytes, not their extension, so a renamed
        // executable is still checked.
        if (head(file, 2) != "MZ") {
            continue;
        }
        const Signature theirs = signatureOf(file);
        // The thumbprint must match exactly, so a file signed with any other certificate fails,
        // even one carrying the same name.
        if (!theirs.valid || theirs.thumbprint != own.thumbprint) {
            fail("signer differs: " + shown(file, tree));
        }
    }
}
#endif

} // namespace hub_installer
