/*
 * Installs the Russian translations, then builds a button box, whose standard buttons must carry
 * Russian texts.
 */
#include "app/translations.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QPushButton>

namespace {

TEST(Translations, StandardButtonsSpeakRussian) {
    ASSERT_TRUE(install_russian_translations());
    QDialogButtonBox box(QDialogButtonBox::Yes | QDialogButtonBox::No | QDialogButtonBox::Cancel);
    // The ampersand marks the mnemonic letter and is removed before the comparison.
    EXPECT_EQ(box.button(QDialogButtonBox::Yes)->text().remove('&').toStdString(), "Да");
    EXPECT_EQ(box.button(QDialogButtonBox::No)->text().remove('&').toStdString(), "Нет");
    EXPECT_EQ(box.button(QDialogButtonBox::Cancel)->text().remove('&').toStdString(), "Отмена");
}

}  // namespace
