#pragma once

#include <QByteArray>
#include <QString>

// Replaces the file at `path` with `bytes` in one step (write aside, then rename), creating
// missing folders. Readers in other programs see either the old or the new file, never half.
// Everything the app writes may hold personal data, so the file is the user's alone (0600 on
// Linux) and so is its folder (0700), the folders it creates included; other programs of the
// same user still read it. On Windows the per-user folders already are private.
bool writeFileAtomically(const QString &path, const QByteArray &bytes);

// Creates `folder` and its missing parents, each the user's alone, and makes `folder` itself
// the user's alone when it already was there.
bool makePrivateFolder(const QString &folder);
