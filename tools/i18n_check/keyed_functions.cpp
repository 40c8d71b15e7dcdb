#include "keyed_functions.h"

const QList<KeyedFunction> &keyedFunctions()
{
    // A function that takes an English text and shows it through t() or rt() belongs here, so
    // that the literal texts its callers pass are checked too. The check names any function it
    // sees handing its own parameter straight to a lookup and missing here; one that keeps the
    // text first (a kit view's English key, looked up on every language change) must be added
    // by hand. A kit view's own lookup (a KitText, t or rt as the page chose) is found by its
    // type and needs no line. Kit keys are checked against rt's table in a file that hands
    // `rt` to a kit view (a family-link page), else against the catalogue.
    static const QList<KeyedFunction> functions = {
        {"t", {0}, Lookup::Catalog},
        {"rt", {0}, Lookup::BuiltIn},
        // widgets/form_kit: HudForm's labels, hints, error line and submit button.
        {"addRow", {1}, Lookup::Kit},
        {"addLineEdit", {1, 2}, Lookup::Kit},
        {"setError", {0}, Lookup::Kit},
        {"setSubmit", {0}, Lookup::Kit},
        // widgets/loader_view and widgets/page_state: the empty and the failed view.
        {"setEmptyText", {1}, Lookup::Kit},
        {"setFailed", {0}, Lookup::Kit},
        // widgets/dialogs: the buttons of a confirmation and of the kit's own dialogs.
        {"confirm", {4, 5}, Lookup::Kit},
        {"askFields", {4, 5}, Lookup::Kit},
        {"askLines", {4, 5}, Lookup::Kit},
        {"finishWith", {0, 1}, Lookup::Kit},
        // services/help: a text of the help page, built-in when the table has it.
        {"shownText", {0}, Lookup::BuiltIn},
        // elder_cards: a card's heading.
        {"setHeading", {2}, Lookup::Catalog},
        // admin: the console's empty views, sign-in texts and live buttons.
        {"emptyView", {1}, Lookup::Catalog},
        {"centredText", {2}, Lookup::Catalog},
        {"liveButton", {1}, Lookup::Catalog},
        {"RowList", {4}, Lookup::Catalog},
        {"SearchTab", {1}, Lookup::Catalog},
        {"counted", {1}, Lookup::Catalog},
        {"smallText", {0}, Lookup::Catalog},
        {"websiteButton", {0}, Lookup::Catalog},
        // admin: the grant dialog's labelled fields and its own dialog.
        {"labelled", {0, 2}, Lookup::Catalog},
        {"askWith", {4, 5}, Lookup::Kit},
        {"rowButton", {3}, Lookup::Catalog},
        {"spending", {1}, Lookup::Catalog},
        {"noteThenAct", {6}, Lookup::Catalog},
        {"startNoteThenAct", {6}, Lookup::Catalog},
    };
    return functions;
}

QHash<QString, QList<int>> keyArgumentTable(const QList<KeyedFunction> &functions)
{
    QHash<QString, QList<int>> table;
    for (const KeyedFunction &function : functions) {
        table[function.name] += function.keyArguments;
    }
    return table;
}
