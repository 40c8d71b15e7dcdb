#pragma once

class QWidget;

// The owner's console for the gallery and the accessibility walk, offline: the sign-in view,
// and the signed-in console on its People, Chairman and App access tabs (a customer found)
// over sample replies; the grant dialog, opened over no window.
QWidget *adminSignInView();
QWidget *adminConsoleView();
QWidget *adminChairmanView();
QWidget *adminAccessView();
void openAdminGrantDialog();
