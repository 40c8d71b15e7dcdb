#pragma once

// The page kit: what every page and console tab is built from, and the one way pages work.
//
// State. A page's data lives in its state class, a `PageState` (`HubScreenState`,
// `KeltoHelpPageState`...), which reads through `fetch::send` or a service client and sets one
// status: Loading while it reads, Failed with an English text, Empty, or Ready. Pages that
// show what they kept at once (help, elder mode) set Ready before their read and refresh in
// the background: the view renders again on `changed()`, and a failed refresh keeps what is
// shown. A state checks that it still exists after every co_await (a QPointer to itself).
//
// View. The page is a `PageFrame` (title bar, scroll area) whose body is a `LoaderView` over
// its state: the ring, the error with "Try again", the empty state and the content all follow
// the state's status. Forms come from the form kit, questions from the awaited `dialogs`,
// long lists from `JsonTableModel` in a view with fixed row heights.
//
// Texts. Views keep English keys and read them through `t`/`rt` again on
// QEvent::LanguageChange (`retranslate::bind` for a text set from outside). A language
// switch rebuilds nothing, so typed text, scroll, focus and the zoom stay.
//
// Names. A page is `…Page` or `…Screen` after its name in the product's own description,
// its state `…State`, a console tab `…Tab`. The files of a page live in pages/<feature>/
// without the feature's name (pages/help/page.h, pages/elder/screen_state.h).

#include "kit/dialogs.h"
#include "kit/form_kit.h"
#include "kit/json_table_model.h"
#include "kit/loader_view.h"
#include "kit/page_frame.h"
#include "kit/page_state.h"
#include "kit/retranslate.h"
