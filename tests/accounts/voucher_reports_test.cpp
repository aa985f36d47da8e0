// The receipt and payment vouchers and their lists, rendered to PDF and read back.
// (The Qt application and the font substitutions come from the environment of this test
// program's account report tests.)
#include "accounts/voucher_reports.h"
#include "common/amount_words.h"
#include "printed_text.h"
#include "reports/report_output.h"
#include "reports/text_block.h"
#include "support/test_support.h"

#include <QBuffer>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace zumraqa;
using accounts::VoucherKind;
using test::kLogoMiddle;
using test::logoPng;
using test::printed;

namespace {

const char* const kCompany = "شركة الزمرقة للتجارة العامة";

struct Shop {
    test::TestDatabase db;
    test::TempDir dir;
    std::unique_ptr<data::DataModule> dm;
};

struct Voucher {
    const char* account;
    const char* date; // YYYY-MM-DD
    int payType;
    const char* payName;
    double amount;
    const char* notes;
};

// Voucher numbers and account numbers far apart, so that each is found in its own box.
constexpr std::int64_t kFirstVoucher = 4051, kFirstAccount = 70021;

// A shop with its name and logo and the given vouchers, numbered from kFirstVoucher, each on an
// account of its own name numbered from kFirstAccount; the data module is made afterwards, so
// its datasets read them all.
void fill(Shop& shop, VoucherKind kind, const std::vector<Voucher>& vouchers) {
    auto c = shop.db.connect();
    test::exec(*c, "UPDATE infoCompany SET CompanyName = :n, Logo = :l",
               {{"n", kCompany}, {"l", logoPng()}});
    for (std::size_t i = 0; i < vouchers.size(); ++i) {
        const Voucher& v = vouchers[i];
        const auto account = kFirstAccount + static_cast<std::int64_t>(i);
        test::exec(*c, "INSERT INTO STUDENT (no_st, name_st, type_class) VALUES (:a, :n, 8)",
                   {{"a", account}, {"n", v.account}});
        test::exec(*c,
                   std::string("INSERT INTO ") +
                       (kind == VoucherKind::Receipt ? "in_money" : "out_money") +
                       " (id, no_st, value1, notes, TranDate, Type_Pay, USer_id) VALUES (:i, :a, "
                       ":v, :n, :d, :p, 1)",
                   {{"i", kFirstVoucher + static_cast<std::int64_t>(i)},
                    {"a", account},
                    {"v", v.amount},
                    {"n", v.notes},
                    {"d", v.date},
                    {"p", v.payType}});
    }
    shop.dm = shop.db.dataModule();
}

data::Dataset& table(data::DataModule& dm, VoucherKind kind) {
    data::Dataset& ds = kind == VoucherKind::Receipt ? *dm.ABSTable_in_money : *dm.out_money;
    if (!ds.active()) ds.open();
    return ds;
}

// Whether `text` holds `s`, spaces aside: pdftotext may part an Arabic letter from its vowel mark.
bool has(const QString& text, const QString& s) {
    static const QRegularExpression space(QStringLiteral("\\s+"));
    return QString(text).remove(space).contains(QString(s).remove(space));
}
bool has(const QString& text, const char* s) {
    return has(text, QString::fromUtf8(s));
}

QString dmy(const char* iso) {
    return QDate::fromString(QString::fromUtf8(iso), Qt::ISODate).toString(u"dd/MM/yyyy");
}

// Every word of the amount in words is printed, in its order, on the voucher's lines.
void expectWords(const QString& text, double amount) {
    const QString words = QString::fromStdString(common::A1(amount));
    ASSERT_FALSE(words.trimmed().isEmpty());
    static const QRegularExpression space(QStringLiteral("\\s+"));
    const QString flat = QString(text).remove(space);
    qsizetype at = 0;
    for (const QString& w : words.split(u' ', Qt::SkipEmptyParts)) {
        const qsizetype found = flat.indexOf(w, at);
        EXPECT_GE(found, 0) << "missing \"" << w.toStdString() << "\" of \"" << words.toStdString()
                            << "\" in\n"
                            << text.toStdString();
        if (found >= 0) at = found + w.size();
    }
}

} // namespace

// Each voucher prints its number, account (number and name), date, method, the amount with
// three decimals and thousands separators, the amount in words and the company's name.
TEST(PrintedVoucher, CarriesEveryParticularOfTheVoucher) {
    const struct {
        VoucherKind kind;
        const char* file;
        Voucher v;
        const char* amountText;
        QPointF logoMiddle; // mm from the page's corner
    } cases[] = {
        {VoucherKind::Receipt,
         "receipt-voucher",
         {"محمد علي الورفلي", "2026-03-07", 1, "نقداً", 1234.5, "دفعة من الحساب"},
         "1,234.500",
         {34.5, 22.5}},
        {VoucherKind::Payment,
         "payment-voucher",
         {"شركة النسيم للمواد الغذائية", "2026-11-30", 2, "صكوك", 987654.321,
          "ثمن بضاعة الدفعة الثانية من ثلاث دفعات"},
         "987,654.321",
         {168, 28}},
        {VoucherKind::Receipt,
         "receipt-voucher-small",
         {"زبون", "2026-01-02", 3, "ادفع لي", 0.25, ""},
         "0.250",
         {34.5, 22.5}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.file);
        Shop shop;
        // Another voucher before it: the printed one is the current row, not the first.
        fill(shop, k.kind, {{"حساب آخر", "2026-01-01", 1, "", 5, "x"}, k.v});
        ASSERT_TRUE(table(*shop.dm, k.kind).locate("id", data::Value(kFirstVoucher + 1)));
        const reports::Document doc = accounts::layoutVoucher(*shop.dm, k.kind);
        const QString text = printed(doc, shop.dir, k.file);

        // The company: its name heads the receipt; its logo is on both.
        if (k.kind == VoucherKind::Receipt) {
            EXPECT_TRUE(has(text, kCompany)) << text.toStdString();
        }
        ASSERT_EQ(doc.pages.size(), 1u);
        const QImage page = reports::renderPage(doc.pages[0], 100);
        const QColor middle = page.pixelColor((k.logoMiddle * 100 / 25.4).toPoint());
        EXPECT_LT(std::abs(middle.red() - kLogoMiddle.red()) +
                      std::abs(middle.green() - kLogoMiddle.green()) +
                      std::abs(middle.blue() - kLogoMiddle.blue()),
                  30)
            << middle.name().toStdString();

        EXPECT_TRUE(
            has(text, k.kind == VoucherKind::Receipt ? "ايصال قبض مالي" : "اذن صرف من الخزينة"));
        // Number and account number sit in boxes of their own.
        for (std::int64_t n : {kFirstVoucher + 1, kFirstAccount + 1})
            EXPECT_TRUE(
                text.contains(QRegularExpression(QStringLiteral("(^|\\s)%1(\\s|$)").arg(n))))
                << n << " in\n"
                << text.toStdString();
        EXPECT_TRUE(has(text, k.v.account)) << text.toStdString();
        EXPECT_TRUE(text.contains(dmy(k.v.date))) << text.toStdString();
        EXPECT_TRUE(has(text, k.v.payName)) << text.toStdString();
        EXPECT_TRUE(text.contains(QString::fromUtf8(k.amountText))) << text.toStdString();
        EXPECT_FALSE(has(text, "حساب آخر"));
        EXPECT_TRUE(has(text, k.v.notes)) << text.toStdString();
        expectWords(text, k.v.amount);
    }
}

// A voucher printed while it is being typed shows the amount as typed, and its words.
TEST(PrintedVoucher, VoucherBeingTypedPrintsTheTypedAmountInWords) {
    Shop shop;
    fill(shop, VoucherKind::Payment, {{"مورد", "2026-05-05", 1, "نقداً", 40, "x"}});
    data::Dataset& ds = table(*shop.dm, VoucherKind::Payment);
    ds.edit();
    ds.setValue("value1", data::Value(2500.75));
    const QString text =
        printed(accounts::layoutVoucher(*shop.dm, VoucherKind::Payment), shop.dir, "typed");
    EXPECT_TRUE(text.contains(QStringLiteral("2,500.750"))) << text.toStdString();
    expectWords(text, 2500.75);
    ds.cancel();
}

// The lists print every voucher they are given, each on its line with its account's name, and
// the total with two decimals and thousands separators.
TEST(PrintedVoucherList, PrintsEveryRowAndTheTotal) {
    const std::vector<Voucher> vouchers = {
        {"محمد علي الورفلي", "2026-03-07", 1, "نقداً", 1234.5, "دفعة اولى"},
        {"شركة النسيم", "2026-03-08", 2, "صكوك", 2500.25, "صك رقم 7781"},
        {"مكتب الهدى", "2026-03-09", 3, "ادفع لي", 0.333, "عمولة"},
    };
    for (VoucherKind kind : {VoucherKind::Receipt, VoucherKind::Payment}) {
        const std::string file = kind == VoucherKind::Receipt ? "receipt-list" : "payment-list";
        SCOPED_TRACE(file);
        Shop shop;
        fill(shop, kind, vouchers);
        const auto rows = accounts::listVouchers(shop.dm->connection(), kind);
        ASSERT_EQ(rows.size(), vouchers.size());
        const QString text =
            printed(accounts::layoutVoucherList(*shop.dm, kind, rows), shop.dir, file);
        const QStringList lines = text.split(u'\n');
        for (std::size_t i = 0; i < vouchers.size(); ++i) {
            const Voucher& v = vouchers[i];
            SCOPED_TRACE(v.account);
            const auto l = std::find_if(lines.begin(), lines.end(),
                                        [&](const QString& s) { return has(s, v.account); });
            ASSERT_NE(l, lines.end()) << text.toStdString();
            for (const QString& cell :
                 {QString::number(kFirstVoucher + static_cast<std::int64_t>(i)), dmy(v.date),
                  QString::fromUtf8(v.payName), QString::number(v.amount),
                  QString::fromUtf8(v.notes)})
                EXPECT_TRUE(has(*l, cell)) << cell.toStdString() << " not in: " << l->toStdString();
        }
        EXPECT_TRUE(text.contains(QStringLiteral("3,735.08"))) << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("3,735.083")));
    }
}

// The longest texts the fields hold (a company name of 65 letters, an account name of 55, notes
// of 100) and an amount near a billion, in figures and in words, are set smaller until each fits
// its box whole; a text that fits keeps the size of its box.
TEST(PrintedVoucher, LongTextsAreSetSmallerToFitTheirBoxes) {
    const QString company =
        QStringLiteral("شركة الزمرقة للتجارة العامة والتوريدات والخدمات والمقاولات العامة")
            .left(65);
    const QString account =
        QStringLiteral("شركة النسيم للمواد الغذائية والمشروبات والتوريدات العامة").left(55);
    const QString notes =
        QStringLiteral("تسديد قيمة فواتير شهر مارس الخاصة بالمواد الغذائية والمشروبات وخصم "
                       "نسبة التخفيض المتفق عليها مع الادارة العامة")
            .left(100);
    ASSERT_EQ(account.size(), 55);
    ASSERT_EQ(notes.size(), 100);
    for (VoucherKind kind : {VoucherKind::Receipt, VoucherKind::Payment}) {
        const std::string file =
            kind == VoucherKind::Receipt ? "receipt-voucher-long" : "payment-voucher-long";
        SCOPED_TRACE(file);
        Shop shop;
        fill(shop, kind, {{"", "2026-12-31", 5, "موبي كاش", 987654321.987, ""}});
        {
            auto c = shop.db.connect();
            test::exec(*c, "UPDATE infoCompany SET CompanyName = :n",
                       {{"n", company.toStdString()}});
            test::exec(*c, "UPDATE STUDENT SET name_st = :n", {{"n", account.toStdString()}});
            test::exec(*c,
                       std::string("UPDATE ") +
                           (kind == VoucherKind::Receipt ? "in_money" : "out_money") +
                           " SET notes = :n",
                       {{"n", notes.toStdString()}});
        }
        shop.dm = shop.db.dataModule();
        const reports::Document doc = accounts::layoutVoucher(*shop.dm, kind);
        printed(doc, shop.dir, file);
        ASSERT_EQ(doc.pages.size(), 1u);
        int shrunk = 0;
        for (const reports::PageItem& t : doc.pages[0].items) {
            if (t.kind != reports::PageItem::Kind::Text || t.text.isEmpty()) continue;
            SCOPED_TRACE(t.text.toStdString());
            const reports::TextBlock b =
                reports::layoutText(t.text, t.font, t.align, t.wrap, t.direction, t.rect.width());
            EXPECT_LE(b.height / reports::kPointsPerMm, t.rect.height());
            for (int i = 0; i < b.layout->lineCount(); ++i)
                EXPECT_LE(b.layout->lineAt(i).naturalTextWidth() / reports::kPointsPerMm,
                          t.rect.width());
            const bool isLong = t.text == notes || t.text == account || t.text == company;
            if (isLong) {
                ++shrunk;
                EXPECT_LT(t.font.size, 14);
            }
            if (t.text == QStringLiteral("موبي كاش")) {
                EXPECT_EQ(t.font.size, 14);
            }
        }
        EXPECT_EQ(shrunk, kind == VoucherKind::Receipt ? 3 : 2);
    }
}
