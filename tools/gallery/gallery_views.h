#pragma once

#include <QList>
#include <QString>
#include <functional>

class QWidget;

// One page or dialog of the gallery: built fresh, a window of its own (a dialog already open),
// not necessarily shown. The owner deletes it.
struct GalleryView
{
    QString name;
    std::function<QWidget *()> build;
};

// Every page and dialog the gallery draws. The accessibility test walks the same views, so a
// view added here is checked there too.
QList<GalleryView> galleryViews();
