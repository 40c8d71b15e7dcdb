#pragma once

#include <QByteArray>
#include <QString>

// Replaces the file at `path` with `bytes` in one step (write aside, then rename), creating
// missing folders. Readers in other programs see either the old or the new file, never half.
bool writeFileAtomically(const QString &path, const QByteArray &bytes);
