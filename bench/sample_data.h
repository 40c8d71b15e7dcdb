/*
 * Builds large, deterministic JSON data for the benchmarks: manyTopics returns an array of help
 * topics and manyAppsRegistry a compact registry text of apps. Both choose a word or section by
 * cycling a fixed list by index, so the same count always gives the same output.
 */
#pragma once

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <QStringList>

// Large replies the benchmarks share.

// A help reply of `count` topics of realistic length.
inline QJsonArray manyTopics(int count)
{
    const QStringList words{QStringLiteral("ledger"),  QStringLiteral("invoice"),
                            QStringLiteral("profile"), QStringLiteral("update"),
                            QStringLiteral("vaastu"),  QStringLiteral("course"),
                            QStringLiteral("payment"), QStringLiteral("family")};
    QJsonArray topics;
    for (int i = 0; i < count; ++i) {
        // Words cycle by topic index, so topic 10 uses words.at(10 % 8), "profile".
        const QString word = words.at(i % words.size());
        QJsonArray steps;
        // Each topic gets five steps, numbered 1 to 5.
        for (int s = 0; s < 5; ++s) {
            steps.append(QStringLiteral("Open the %1 screen and choose step %2 of topic %3.")
                             .arg(word)
                             .arg(s + 1)
                             .arg(i));
        }
        topics.append(QJsonObject{
            {QStringLiteral("id"), QStringLiteral("topic-%1").arg(i)},
            {QStringLiteral("title"), QStringLiteral("How the %1 works, part %2").arg(word).arg(i)},
            {QStringLiteral("summary"),
             QStringLiteral("What the %1 does and where to find it in the app.").arg(word)},
            {QStringLiteral("purpose"),
             QStringLiteral("Use the %1 to keep your work in order, on every device.").arg(word)},
            {QStringLiteral("steps"), steps},
            {QStringLiteral("tips"),
             QJsonArray{QStringLiteral("Search for %1 to come back.").arg(word)}},
            {QStringLiteral("tags"), QJsonArray{word}}});
    }
    return topics;
}

// A registry text of `count` apps with every field filled.
inline QString manyAppsRegistry(int count)
{
    // Sections cycle by app index, so app7 is in sections[7 % 5], "business".
    static const char *sections[] = {"general", "social", "business", "occult", "vaastu"};

    QJsonArray apps;
    for (int i = 0; i < count; ++i) {
        const QString id = QStringLiteral("app%1").arg(i);
        apps.append(QJsonObject{
            {"id", id},
            {"name", "NUVORA " + id},
            {"emoji", "🧭"},
            {"scheme", "kelto" + id},
            {"package", "com.kelto." + id},
            {"web", id},
            {"about", "A one-line description of the app, long enough to be realistic."},
            {"section", sections[i % 5]},
            {"about_t", QJsonObject{{"hi", "हिंदी विवरण"}, {"ta", "தமிழ் விளக்கம்"}}},
            {"windows", QJsonObject{{"build", 491000}, {"zip", "https://x/y.zip"}, {"size", 1}}},
        });
    }
    // The Hindi and Tamil texts are not ASCII, so the UTF-8 size of the result is larger than its
    // length in characters.
    return QString::fromUtf8(
        QJsonDocument(QJsonObject{{"apps", apps}}).toJson(QJsonDocument::Compact));
}
