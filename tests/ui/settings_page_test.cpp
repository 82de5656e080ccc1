#include "settings_fixture.h"
#include "store/workspace_controller.h"
#include "ui/messages/message_templates_page.h"
#include "ui/settings/settings_page.h"
#include "ui/settings/settings_tiles.h"
#include "widget_input.h"

#include <QAccessible>
#include <QPushButton>
#include <QTest>

namespace kalinor::test {
namespace {

class SettingsPageTest : public SettingsScreenTest
{
protected:
    void openPage()
    {
        page = new SettingsPage(inputs(), window.get());
        page->resize(window->size());
        page->show();
        settle();
    }

    SettingsTile *tile(const char *key) const
    {
        return page->findChild<SettingsTile *>(QStringLiteral("settings-tile-")
                                               + QLatin1StringView(key));
    }

    SettingsPage *page = nullptr;
};

// The tiles read the stored data and follow a change: the active services and the tutor's
// details as stored.
TEST_F(SettingsPageTest, TilesFollowTheStoredData)
{
    openPage();
    ASSERT_NE(tile("services"), nullptr);
    EXPECT_EQ(tile("services")->subtitle(),
              utf8("0 активные услуги · длительность, ставка и архив"));
    EXPECT_EQ(tile("tutor")->subtitle(),
              utf8("ФИО, ИНН, статус, контакты и реквизиты для договоров."));

    controller->createService(
        TeachingServiceDraft {utf8("Математика"), 60, {LessonPricingMode::fixed, 1800}});
    controller->saveAppSetting(QStringLiteral("tutor_full_name"), utf8("Петрова Анна"));
    controller->saveAppSetting(QStringLiteral("tutor_inn"), QStringLiteral("123456789012"));
    settle();
    EXPECT_EQ(tile("services")->subtitle(),
              utf8("1 активные услуги · длительность, ставка и архив"));
    EXPECT_EQ(tile("tutor")->subtitle(), utf8("Петрова Анна · ИНН 123456789012"));
    EXPECT_EQ(tile("tutor")->accessibleDescription(), tile("tutor")->subtitle());

    QTest::mouseClick(tile("services"), Qt::LeftButton);
    EXPECT_EQ(servicesOpened, 1);
}

// The message templates open in place of the settings and "Назад" brings the settings back; the
// templates page follows the controller meanwhile.
TEST_F(SettingsPageTest, MessageTemplatesOpenInPlaceAndBack)
{
    openPage();
    QTest::mouseClick(tile("messages"), Qt::LeftButton);
    settle();
    auto *templates = page->findChild<MessageTemplatesPage *>();
    ASSERT_NE(templates, nullptr);
    EXPECT_TRUE(templates->isVisible());
    EXPECT_FALSE(tile("messages")->isVisible());

    auto *back = page->findChild<QPushButton *>(QStringLiteral("settings-back"));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->accessibleName().isEmpty() ? back->text() : back->accessibleName(),
              utf8("Назад"));
    QTest::mouseClick(back, Qt::LeftButton);
    settle();
    EXPECT_TRUE(tile("messages")->isVisible());
    EXPECT_EQ(page->findChild<MessageTemplatesPage *>(), nullptr);
}

} // namespace
} // namespace kalinor::test
