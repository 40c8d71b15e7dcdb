#pragma once

class QWidget;

// The owner's console for the gallery and the accessibility walk, offline: the sign-in view,
// and the signed-in console on its People tab and on its Chairman tab over sample replies.
QWidget *adminSignInView();
QWidget *adminConsoleView();
QWidget *adminChairmanView();
