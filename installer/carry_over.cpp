/*
 * Merges the current install into a staging folder by walking the install recursively: folders are
 * recreated or entered, links are copied as links, and regular files are copied byte for byte with
 * a mode chosen by the owner's execute bit. Whatever already exists in staging under the same name
 * is kept, and other file types are skipped.
 */
#include "carry_over.h"

#include "file_system.h"
#include "install_error.h"

#include <fstream>
#include <vector>

namespace hub_installer {
namespace {

bool occupied(const fs::path &path)
{
    std::error_code error;
    // symlink_status does not follow links, so a dangling link in staging still counts as
    // occupied.
    return fs::exists(fs::symlink_status(path, error));
}

void copyFile(const fs::path &from, const fs::path &to, bool executable)
{
    std::ifstream in(from, std::ios::binary);
    if (!in) {
        fail("cannot read " + display(from));
    }
    NewFile out(to, fileMode(executable));
    std::vector<char> buffer(1 << 16);
    // The final short read still writes its gcount bytes before the loop ends; reaching the end is
    // not an error, only bad() is.
    while (in) {
        in.read(buffer.data(), std::streamsize(buffer.size()));
        out.write(buffer.data(), std::size_t(in.gcount()));
    }
    if (in.bad()) {
        fail("cannot read " + display(from));
    }
    out.finish();
}

} // namespace

void carryOver(const fs::path &install, const fs::path &staging)
{
    for (const fs::directory_entry &entry : fs::directory_iterator(install)) {
        const fs::path target = staging / entry.path().filename();
        // symlink_status is used so that a link to a folder is copied as a link instead of being
        // walked.
        const fs::file_status status = entry.symlink_status();
        if (fs::is_directory(status)) {
            std::error_code error;
            if (!occupied(target)) {
                makeFolder(target);
            } else if (!fs::is_directory(fs::symlink_status(target, error))) {
                continue; // the new tree put a file here
            }
            // The recursion also reaches folders that staging already holds, to fill in what they
            // lack.
            carryOver(entry.path(), target);
        } else if (occupied(target)) {
            continue;
        } else if (fs::is_symlink(status)) {
            fs::copy_symlink(entry.path(), target);
        } else if (fs::is_regular_file(status)) {
            const bool executable =
                (status.permissions() & fs::perms::owner_exec) != fs::perms::none;
            copyFile(entry.path(), target, executable);
        }
    }
}

} // namespace hub_installer
