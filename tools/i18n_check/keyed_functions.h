#pragma once

#include <QHash>
#include <QList>
#include <QString>

// Which lookup shows a key: the catalogue (t), the built-in table first (rt), or the one a kit
// view was handed (a KitText): rt when the file hands `rt` to the kit, else t.
enum class Lookup { Catalog, BuiltIn, Kit };

// A function that takes an English text key: its name, the positions (0-based) of its key
// arguments and the lookup it passes them to.
struct KeyedFunction
{
    QString name;
    QList<int> keyArguments;
    Lookup lookup = Lookup::Catalog;
};

// The one list of such functions: t, rt and every kit helper that translates a parameter.
const QList<KeyedFunction> &keyedFunctions();

// The same list as name → key argument positions, for the source scan.
QHash<QString, QList<int>> keyArgumentTable(const QList<KeyedFunction> &functions);
