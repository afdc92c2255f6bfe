// A date typed or read from a file is stored as yyyy-MM-dd whichever of the usual forms it came
// in, and refused with the field in the message when it is no date.
#include "platform/db/Database.h"
#include "platform/db/TableDef.h"

#include <gtest/gtest.h>

#include <QDate>

using namespace pel::db;

TEST(DateText, EveryUsualFormIsStoredAsTheSameDayAndNoDateIsRefused) {
    const FieldDef hizuke(QStringLiteral("hizuke"), FieldType::Date);
    struct Row {
        const char* text;
        const char* stored;  // nullptr: refused
    };
    const Row rows[] = {
        {"2024/04/01", "2024-04-01"}, {"2024-04-01", "2024-04-01"}, {"2024/4/1", "2024-04-01"},
        {"2024-4-1", "2024-04-01"},   {"2024/12/31", "2024-12-31"}, {"2024/4/01", "2024-04-01"},
        {"20240401", "2024-04-01"},   {"2024.04.01", "2024-04-01"}, {" 2024/04/01 ", "2024-04-01"},
        {"2024-04-01T10:20:30", "2024-04-01"}, {"2024/02/29", "2024-02-29"},
        {"2023/02/29", nullptr}, {"2024/13/01", nullptr}, {"2024/00/10", nullptr}, {"2024/04/31", nullptr},
        {"2024/04/", nullptr},   {"2024/004/01", nullptr}, {"24/04/01", nullptr},
        {"2024040", nullptr},    {"202404011", nullptr},  {"2024/04/01x", nullptr}, {"abc", nullptr},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.text);
        const QString text = QString::fromLatin1(r.text);
        if (r.stored) {
            EXPECT_EQ(Database::toStorage(hizuke, text).toString(), QString::fromLatin1(r.stored));
        } else {
            try {
                Database::toStorage(hizuke, text);
                ADD_FAILURE() << "stored";
            } catch (const DbError& e) {
                EXPECT_EQ(e.message(), QStringLiteral("'%1' は日付として無効です（hizuke）。").arg(text));
            }
        }
    }
}
