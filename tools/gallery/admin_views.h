#pragma once

class QWidget;

// The owner's console for the gallery and the accessibility walk, offline: the sign-in view,
// and the signed-in console on its People tab over sample replies.
QWidget *adminSignInView();
QWidget *adminConsoleView();
