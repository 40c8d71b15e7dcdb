/*
 * Reads a zip archive through minizip in two passes over its central directory: check validates
 * every entry's header and builds the list of ArchiveEntry records, and unpack walks the entries
 * again in the same order, writing each file's bytes under a staging folder. unpack matches
 * entries to the list by position, so it must get the vector that check returned for this same
 * Archive. File access goes through local callbacks that open the path as a filesystem path, wide
 * on Windows, for reading only. Every refusal is reported through fail.
 */
#include "archive.h"

#include "entry_names.h"
#include "file_system.h"
#include "install_error.h"

#include <cstdio>
#include <minizip/unzip.h>
#include <set>

namespace hub_installer {
namespace {

// 64 KiB per read: each chunk is counted against the limits before it is written.
constexpr std::size_t kReadStep = 64 << 10;

// Unix file types in the upper half of the external attributes.
constexpr unsigned kTypeMask = 0170000;
constexpr unsigned kRegular = 0100000;
constexpr unsigned kDirectory = 0040000;
// MS-DOS attributes in the lower byte; NTFS keeps its reparse flag beside them.
constexpr unsigned kDosDirectory = 0x10;
constexpr unsigned kDosReparsePoint = 0x400;

// File access for minizip through the system's wide or narrow paths: the archive may sit
// under a user folder with any name.
voidpf openFile(voidpf, const void *name, int)
{
    // The name minizip passes back is the pointer given to unzOpen2_64 in the constructor, which
    // is an fs::path, not a string.
    const auto *path = static_cast<const fs::path *>(name);
#ifdef _WIN32
    return _wfopen(path->c_str(), L"rb");
#else
    return std::fopen(path->c_str(), "rb");
#endif
}

uLong readFile(voidpf, voidpf stream, void *buffer, uLong size)
{
    return uLong(std::fread(buffer, 1, size, static_cast<FILE *>(stream)));
}

uLong writeFile(voidpf, voidpf, const void *, uLong)
{
    return 0; // read only
}

ZPOS64_T tellFile(voidpf, voidpf stream)
{
#ifdef _WIN32
    return ZPOS64_T(_ftelli64(static_cast<FILE *>(stream)));
#else
    return ZPOS64_T(ftello(static_cast<FILE *>(stream)));
#endif
}

long seekFile(voidpf, voidpf stream, ZPOS64_T offset, int origin)
{
    // minizip's origin constants are mapped to stdio's; any other value is treated as from the
    // start.
    const int whence = origin == ZLIB_FILEFUNC_SEEK_CUR   ? SEEK_CUR
                       : origin == ZLIB_FILEFUNC_SEEK_END ? SEEK_END
                                                          : SEEK_SET;
#ifdef _WIN32
    // The 64-bit seek keeps archives over 2 GiB reachable where long is 32 bits, as on Windows.
    return _fseeki64(static_cast<FILE *>(stream), static_cast<long long>(offset), whence);
#else
    return fseeko(static_cast<FILE *>(stream), off_t(offset), whence);
#endif
}

int closeFile(voidpf, voidpf stream)
{
    return std::fclose(static_cast<FILE *>(stream));
}

int errorFile(voidpf, voidpf stream)
{
    return std::ferror(static_cast<FILE *>(stream));
}

// m_zip is stored as void * so the header needs no minizip include; this restores its type.
unzFile zip(void *handle)
{
    return static_cast<unzFile>(handle);
}

std::string entryError(const std::string &name, const std::string &why)
{
    return "unsafe entry in the archive \"" + printable(name) + "\": " + why;
}

} // namespace

Archive::Archive(const fs::path &path)
{
    // Zero-initialised, so the fields left unset, such as the opaque pointer the callbacks ignore,
    // are null.
    zlib_filefunc64_def functions{};
    functions.zopen64_file = openFile;
    functions.zread_file = readFile;
    functions.zwrite_file = writeFile;
    functions.ztell64_file = tellFile;
    functions.zseek64_file = seekFile;
    functions.zclose_file = closeFile;
    functions.zerror_file = errorFile;
    // The path object's address travels through minizip to openFile as its name.
    m_zip = unzOpen2_64(&path, &functions);
    if (!m_zip) {
        fail("cannot read the archive " + display(path));
    }
}

Archive::~Archive()
{
    // Closing the archive also closes its FILE through closeFile.
    unzClose(zip(m_zip));
}

std::vector<ArchiveEntry> Archive::check(const ArchiveLimits &limits)
{
    std::vector<ArchiveEntry> entries;
    std::set<std::string> names;   // every entry, folded
    std::set<std::string> folders; // every folder an entry makes or lies in, folded
    // Files, folded; compared with folders only after all entries are read, because a clashing
    // file and folder may come in either order.
    std::set<std::string> files;
    std::string top;
    std::uint64_t total = 0;
    bool anyFile = false;

    for (int status = unzGoToFirstFile(zip(m_zip)); status != UNZ_END_OF_LIST_OF_FILE;
         status = unzGoToNextFile(zip(m_zip))) {
        if (status != UNZ_OK) {
            fail("cannot read the archive's list of entries");
        }
        // Counted before the entry is read, so with maxEntries 20000 the 20001st entry fails.
        if (entries.size() >= limits.maxEntries) {
            fail("too many entries in the archive");
        }
        unz_file_info64 info;
        // A zip name's length field is 16 bits, so 64 KiB holds any name; size_filename gives the
        // real length rather than relying on a terminating zero.
        char rawName[65536];
        if (unzGetCurrentFileInfo64(zip(m_zip), &info, rawName, sizeof rawName, nullptr, 0, nullptr,
                                    0) != UNZ_OK) {
            fail("cannot read the archive's list of entries");
        }
        const std::string name(rawName, info.size_filename);
        const EntryName parsed = parseEntryName(name);
        if (!parsed.error.empty()) {
            fail(entryError(name, parsed.error));
        }
        // Bit 0 of the general purpose flag marks an encrypted entry.
        if (info.flag & 1) {
            fail(entryError(name, "encrypted"));
        }
        // Links and special files are refused whatever host the entry claims to come from.
        const unsigned unixMode = unsigned(info.external_fa >> 16);
        const unsigned type = unixMode & kTypeMask;
        if ((type != 0 && type != kRegular && type != kDirectory) ||
            (info.external_fa & kDosReparsePoint)) {
            fail(entryError(name, "a link or special file"));
        }
        ArchiveEntry entry;
        entry.name = name;
        // Any of three signs makes a folder: a trailing separator, a Unix directory type or the
        // DOS directory bit.
        entry.folder =
            parsed.folder || type == kDirectory || (info.external_fa & kDosDirectory) != 0;
        // Any of the owner, group or other execute bits makes a file executable; folders never
        // are.
        entry.executable = !entry.folder && (unixMode & 0111) != 0;
        entry.declaredSize = info.uncompressed_size;
        if (entry.folder && entry.declaredSize > 0) {
            fail(entryError(name, "a folder with data"));
        }

        // A single part that is not a folder is a file at the top level, e.g. "readme.txt" beside
        // "app/".
        if (parsed.parts.size() == 1 && !entry.folder) {
            fail("the archive holds a file beside its top-level folder");
        }
        // For parts App, Bin and x.dll, key is "app/bin/x.dll" and first is "app".
        const std::string key = foldedKey(parsed.parts, parsed.parts.size());
        const std::string first = foldedKey(parsed.parts, 1);
        // The first entry sets the top folder; first is never empty because a name with no parts
        // has already been refused.
        if (top.empty()) {
            top = first;
        } else if (first != top) {
            fail("the archive holds more than one top-level folder");
        }
        // Folded keys catch names that differ only in ASCII case, such as A.txt and a.txt, which
        // would become one file on a case-insensitive system.
        if (!names.insert(key).second) {
            fail(entryError(name, "duplicate name"));
        }
        // Every ancestor is recorded whether or not the archive lists it; app/bin/x.dll adds app
        // and app/bin.
        for (std::size_t count = 1; count < parsed.parts.size(); ++count) {
            folders.insert(foldedKey(parsed.parts, count));
        }
        (entry.folder ? folders : files).insert(key);

        // Declared sizes are summed here; unpack holds the bytes actually inflated to the same
        // cap.
        total += entry.declaredSize;
        if (total > limits.maxTotal) {
            // The cap is printed in MiB: the default 4 << 30 bytes shows as 4096.
            fail("the archive unpacks to more than " + std::to_string(limits.maxTotal >> 20) +
                 " MiB");
        }
        anyFile = anyFile || !entry.folder;
        // The top-level folder's own name is dropped, since unpack places the rest directly under
        // staging; the top folder's entry is left with no parts.
        entry.parts.assign(parsed.parts.begin() + 1, parsed.parts.end());
        entries.push_back(std::move(entry));
    }
    // Entries app/lib as a file and app/lib/a.so put app/lib in both sets and are refused.
    for (const std::string &file : files) {
        if (folders.count(file)) {
            fail("the archive holds a file and a folder both named \"" + printable(file) + "\"");
        }
    }
    if (!anyFile) {
        fail("empty update");
    }
    return entries;
}

void Archive::unpack(const std::vector<ArchiveEntry> &entries, const fs::path &staging,
                     const ArchiveLimits &limits, const std::function<void()> &afterEntry)
{
    std::vector<char> buffer(kReadStep);
    std::uint64_t written = 0;
    std::size_t index = 0;
    // Entries are visited in central-directory order, the order check used, and matched to the
    // list by index.
    for (int status = unzGoToFirstFile(zip(m_zip)); status != UNZ_END_OF_LIST_OF_FILE;
         status = unzGoToNextFile(zip(m_zip)), ++index) {
        // An index past the list means the archive now has more entries than check returned.
        if (status != UNZ_OK || index >= entries.size()) {
            fail("cannot read the archive's list of entries");
        }
        const ArchiveEntry &entry = entries[index];
        fs::path target = staging;
        // Parent folders are made first because a zip need not list a folder before its files;
        // makeFolder accepts one that already exists.
        for (std::size_t i = 0; i + 1 < entry.parts.size(); ++i) {
            target /= entry.parts[i];
            makeFolder(target);
        }
        if (entry.parts.empty()) {
            continue; // the top-level folder itself: that is the staging folder
        }
        target /= entry.parts.back();
        if (entry.folder) {
            makeFolder(target);
            continue;
        }
        if (unzOpenCurrentFile(zip(m_zip)) != UNZ_OK) {
            fail("cannot unpack \"" + printable(entry.name) + "\"");
        }
        // NewFile refuses any path that already exists, so an earlier entry or a link at the
        // target is never written through.
        NewFile file(target, fileMode(entry.executable));
        std::uint64_t entryBytes = 0;
        for (;;) {
            const int got = unzReadCurrentFile(zip(m_zip), buffer.data(), unsigned(buffer.size()));
            // A negative count is a minizip error; the entry is closed before failing.
            if (got < 0) {
                unzCloseCurrentFile(zip(m_zip));
                fail("the archive is damaged at \"" + printable(entry.name) + "\"");
            }
            if (got == 0) {
                break;
            }
            entryBytes += unsigned(got);
            written += unsigned(got);
            // Checked before the bytes reach the disk: headers may lie.
            if (entryBytes > entry.declaredSize || written > limits.maxTotal) {
                unzCloseCurrentFile(zip(m_zip));
                fail("the archive's sizes are false at \"" + printable(entry.name) + "\"");
            }
            file.write(buffer.data(), std::size_t(got));
        }
        // The close status is kept while the size check goes first, so a short entry is reported
        // as a size mismatch.
        const int closed = unzCloseCurrentFile(zip(m_zip));
        // Fewer bytes than declared also fails, e.g. 100 read of 120 declared.
        if (entryBytes != entry.declaredSize) {
            fail("the archive's sizes are false at \"" + printable(entry.name) + "\"");
        }
        if (closed != UNZ_OK) {
            // The reader stops at the declared size itself, so a lie shows up here.
            fail("the archive is damaged or its sizes are false at \"" + printable(entry.name) +
                 "\"");
        }
        // The file is flushed and closed before afterEntry runs.
        file.finish();
        if (afterEntry) {
            afterEntry();
        }
    }
}

} // namespace hub_installer
