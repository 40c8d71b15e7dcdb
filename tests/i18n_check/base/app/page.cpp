// A page of the text check's fixture (never compiled): each way a key reaches a lookup.

namespace {

// A kit helper with a key in its second argument and a key of its own as a default.
void confirmBox(QWidget *page, const QString &question, const QString &yes = QStringLiteral("Yes"));

// Shown through t() at run time, so listed in assets/i18n_keys.txt.
const char *const kDays[] = {"Monday"};
// Shown through rt() at run time.
const char *const kSections[] = {"Everyday apps"};

} // namespace

class Panel
{
    KitText m_text = &t;
    void retranslate() { m_label->setText(m_text(QStringLiteral("Reload"))); }
};

void buildPage(QWidget *page, int count)
{
    m_retry->setText(t(QStringLiteral("Try again")));
    showNotice(page, rt(QStringLiteral("Restart now")));
    confirmBox(page, QStringLiteral("Delete all?"));
    m_count->setText(t(QStringLiteral("%1 apps")).arg(count));
    m_day->setText(t(QString::fromUtf8(kDays[0])));
    m_section->setText(rt(QString::fromUtf8(kSections[0])));
}
