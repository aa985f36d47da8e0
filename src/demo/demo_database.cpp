/*
 * Fills a new database with an invented shop: users, accounts, items and a period of invoices,
 * returns and payment vouchers. The shop is kept in memory while its documents are written day by
 * day, so each sale, delivery and payment acts on the stock and debts left by the ones before. A
 * single seeded random source drives the data, which makes the order of the draws part of the
 * result. Opening stock is worked out only when the days are generated, so the item rows are
 * written after the documents that refer to them. The whole run goes through a bulk load, inside a
 * file that is put in place only when complete.
 */
#include "demo_database.h"

#include "data/database.h"
#include "data/sqlcipher_connection.h"
#include "shell/database_setup.h"
#include "demo_bulk_load.h"
#include "demo_names.h"
#include "shell/interaction.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <functional>
#include <map>
#include <numeric>
#include <optional>
#include <random>
#include <stdexcept>

namespace zumraqa::demo {

using data::Value;
using shell::Interaction;
using shell::addUser;
namespace codes = shell::codes;

// Any scale other than Small gets the large set. salesLines is the total over all the invoices, so
// the small shop averages 600 / 160 = 3.75 lines an invoice. foundingShare is the chance that a
// customer or an item dates from before the first day. expenseAccounts may not exceed the list of
// expense kinds, which run() checks.
DemoVolumes demoVolumes(DemoScale scale) {
    DemoVolumes v;
    if (scale == DemoScale::Small) {
        v.items = 40;
        v.customers = 14;
        v.suppliers = 5;
        v.expenseAccounts = 6;
        v.employees = 3;
        v.salesInvoices = 160;
        v.salesLines = 600;
        v.supplyInvoices = 10;
        v.salesReturns = 5;
        v.purchaseReturns = 2;
        v.receipts = 24;
        v.supplierPayments = 8;
        v.expensePayments = 10;
        v.days = 21;
        v.foundingShare = 0.8;
    } else {
        v.items = 20000;
        v.customers = 4500;
        v.suppliers = 470;
        v.expenseAccounts = 30;
        v.employees = 8;
        v.salesInvoices = 730000;
        v.salesLines = 3600000;
        v.supplyInvoices = 40000;
        v.salesReturns = 16000;
        v.purchaseReturns = 4000;
        v.receipts = 100000;
        v.supplierPayments = 35000;
        v.expensePayments = 15000;
        v.days = 3652;
        v.foundingShare = 0.4;
    }
    return v;
}

namespace {

namespace chr = std::chrono;
using Day = int; // days since 1970-01-01

// Stored text sizes of the fields the generator fills from its lists.
constexpr std::size_t kItemNameChars = 35; // d_z.items, shorter than ITEMS.ITEM
constexpr std::size_t kAccountNameChars = 35;
// Also the size of the per-brand tables in makeItems(), which are indexed by the brand number, so
// a brand has to stay within 0 to 999.
constexpr int kBrands = 1000; // item codes carry the brand in three digits
constexpr const char* kCaption = "توليد بيانات العرض / generating demo data";

// Turns a date into a plain day count, so that adding or subtracting days needs no care at month
// ends: "1970-02-01" gives 31. Text that is not a date throws.
Day parseDay(const std::string& ymd) {
    int y = 0;
    unsigned m = 0, d = 0;
    if (std::sscanf(ymd.c_str(), "%d-%u-%u", &y, &m, &d) != 3)
        throw std::invalid_argument("not a date: " + ymd);
    const chr::year_month_day date{chr::year{y}, chr::month{m}, chr::day{d}};
    // sscanf is content with any three numbers; this turns away days the calendar does not have,
    // such as 2023-02-30.
    if (!date.ok()) throw std::invalid_argument("not a date: " + ymd);
    return chr::sys_days(date).time_since_epoch().count();
}

// The reverse of parseDay(). The fixed width makes the order of the texts the order of the dates,
// and lets other code cut out year, month and day by position.
std::string dayText(Day day) {
    const chr::year_month_day d{chr::sys_days{chr::days{day}}};
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d-%02u-%02u", int(d.year()), unsigned(d.month()),
                  unsigned(d.day()));
    return buf;
}

// 0 is Sunday.
unsigned weekday(Day day) {
    return chr::weekday{chr::sys_days{chr::days{day}}}.c_encoding();
}
unsigned monthOf(Day day) {
    return unsigned(chr::year_month_day{chr::sys_days{chr::days{day}}}.month());
}
constexpr unsigned kFriday = 5, kSaturday = 6, kThursday = 4;

// Takes seconds since midnight: 36930 gives "10:15:30".
std::string timeText(int seconds) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", seconds / 3600, seconds / 60 % 60,
                  seconds % 60);
    return buf;
}

// Passwords come from the system's random source, not from the seed: the data may be
// reproducible, the way into it must not be.
std::string freshPassword() {
    // Leaves out i, l, o, 0 and 1, which are easily mistaken for one another.
    static const char alphabet[] = "abcdefghjkmnpqrstuvwxyz23456789";
    std::random_device rd;
    // The distribution includes its upper end and sizeof counts the closing null, so the last
    // valid index is the size less two: 32 bytes give 0 to 30.
    std::uniform_int_distribution<std::size_t> pick(0, sizeof alphabet - 2);
    std::string p;
    for (int i = 0; i < 10; ++i)
        p += alphabet[pick(rd)];
    return p;
}

double roundTo(double x, double step) {
    return std::round(x / step) * step;
}
// Like roundTo() but downwards, for a cost that must not be rounded up towards the price.
double floorTo(double x, double step) {
    return std::floor(x / step) * step;
}

// EAN-13 check digit of the first twelve digits.
std::string withCheckDigit(const std::string& twelve) {
    // Digits are weighted 1 and 3 in turn from the left. For 624000000001 the sum is 6 + 6 + 4 + 3
    // = 19, so the check digit is 1.
    int sum = 0;
    for (std::size_t i = 0; i < 12; ++i)
        sum += (twelve[i] - '0') * (i % 2 ? 3 : 1);
    // The outer remainder turns 10 into 0 when the sum is already a multiple of ten.
    return twelve + char('0' + (10 - sum % 10) % 10);
}

// Pads with zeros on the left: 42 at width 6 gives "000042". A number longer than the width is
// returned whole, not cut.
std::string digits(long long n, int width) {
    std::string s = std::to_string(n);
    return std::string(width > int(s.size()) ? width - s.size() : 0, '0') + s;
}

// Splits `total` over the days in proportion to their weights, exactly.
std::vector<int> allocate(std::int64_t total, const std::vector<double>& weights) {
    double sum = 0;
    for (double w : weights)
        sum += w;
    std::vector<int> out(weights.size(), 0);
    // With no weight anywhere or nothing to share out, each day gets zero; this also keeps the
    // division below from having a zero divisor.
    if (sum <= 0 || total <= 0) return out;
    std::vector<std::pair<double, std::size_t>> rest;
    std::int64_t given = 0;
    for (std::size_t i = 0; i < weights.size(); ++i) {
        const double share = double(total) * weights[i] / sum;
        // Each day first gets the whole part of its share, and the units still missing go to the
        // days with the largest fractions. Ten units over three equal days give 3, 3, 3 and then
        // one more to the first: 4, 3, 3.
        out[i] = int(share);
        given += out[i];
        rest.emplace_back(share - out[i], i);
    }
    // std::sort does not keep the order of equal elements, so ties are settled by the day's index
    // to make the result the same on each run. Days of weight zero have no fraction and sort
    // behind the others.
    std::sort(rest.begin(), rest.end(), [](auto& a, auto& b) {
        return a.first > b.first || (a.first == b.first && a.second < b.second);
    });
    for (std::size_t k = 0; given < total; ++k, ++given)
        ++out[rest[k % rest.size()].second];
    return out;
}

// Draws an index in [0, n) with the weights whose running sums are `cum`.
std::size_t drawPrefix(const std::vector<double>& cum, std::size_t n, std::mt19937& rng) {
    // Only the first n entries take part, which lets a caller draw among the items or customers
    // already in business. With sums 1, 3, 6 and n = 2, u lies below 3, and u = 1.5 gives index 1.
    // n must be at least 1.
    const double u = std::uniform_real_distribution<double>(0.0, cum[n - 1])(rng);
    // The bound catches a u that rounding has put on the last sum, for which the search would
    // return n.
    return std::min<std::size_t>(std::upper_bound(cum.begin(), cum.begin() + n, u) - cum.begin(),
                                 n - 1);
}

// Values with relative weights; drawFrom() adds them up, so they need not come to 1.
template <class T> using Odds = std::vector<std::pair<T, double>>;

// Takes the weights off u one after another until one is larger than what is left. With 0.4 and
// 0.3 first and u = 0.5, 0.1 remains after the first entry and the second is drawn. The table must
// not be empty.
template <class T> T drawFrom(const Odds<T>& table, std::mt19937& rng) {
    double sum = 0;
    for (auto& e : table)
        sum += e.second;
    double u = std::uniform_real_distribution<double>(0.0, sum)(rng);
    for (auto& e : table) {
        if (u < e.second) return e.first;
        u -= e.second;
    }
    // Reached only when rounding leaves a remainder after the last weight.
    return table.back().first;
}

// An article with its prices and running stock. Its index in m_items plus one is its ID in the
// database, so the order of that vector must not change once lines refer to it.
struct Item {
    std::string code, name;
    // cost, priceOne and rate are for a single piece, rate being what wholesale pays; priceBox is
    // for cap pieces together.
    double cost = 0, priceOne = 0, priceBox = 0, rate = 0;
    int cap = 1, brand = 0;
    Day since = 0;
    // Relative popularity, which steers both what customers buy and how much is restocked.
    double weight = 0;
    int supplier = 0; // index into the suppliers
    double opening = 0; // pieces on the shelf before the first day
    double stock = 0;   // pieces now, counted as the catalogue counts them
    double piecesPerLine = 0; // what a sales line of it takes out, on average
};

// A customer, a supplier or an expense account, told apart by type. All three share one vector and
// one run of ids, each id being the index plus one.
struct Account {
    std::int64_t id = 0;
    int type = 0;
    std::string name, mobile, address, description;
    Day since = 0;
    int sinceTime = 0;
    // Opening balance as stored with the account: positive when the customer owes the shop,
    // negative when the shop owes the supplier. owed starts from it and then follows the
    // documents.
    double bal = 0;
    bool shop = false;
    // Index into the list of expense kinds; stays -1 for customers and suppliers.
    int expenseKind = -1;
    double owed = 0; // customers: owed to the shop; suppliers: owed by the shop
};

// One line of a document. qty counts units of the kind in unit, so two boxes of 12 have qty 2;
// stock is kept in pieces and needs pieces() to convert.
struct Line {
    int item; // index into the items
    double qty, price;
    int unit;
    double amount() const { return qty * price; }
};

// Share of sales invoices that are wholesale, and how much longer their baskets are.
constexpr double kWholesaleShare = 0.08, kWholesaleBasket = 2.0;

// An invoice or a return held in memory until writeDoc() stores it. A return keeps id 0 while it
// waits and gets its number in flushReturns().
struct Doc {
    std::int64_t id = 0;
    int pay = 0;
    Day day = 0;
    int time = 0;
    int account = -1; // index into the accounts; -1: none
    std::string notes, noDoc;
    std::int64_t user = 0;
    std::vector<Line> lines;
    double total() const {
        double t = 0;
        for (auto& l : lines)
            t += l.amount();
        return t;
    }
};

// One document table with its lines table, written through statements prepared once.
struct DocTables {
    std::unique_ptr<data::Statement> header, lines;
    // Ids are counted here and inserted explicitly from 1 up, so nothing has to be read back and
    // the tables must not hold those ids already. The last two counts go into the summary.
    std::int64_t lastId = 0, lastLineId = 0, headers = 0, lineRows = 0;
};

constexpr int kOpens = 9 * 3600, kCloses = 22 * 3600, kFridayOpens = 16 * 3600;
// Relative number of sales in each hour from 9:00 to 21:00.
constexpr std::array<double, 13> kSalesByHour = {0.5, 0.8, 1.0, 1.1, 0.9, 0.6, 0.6,
                                                 0.8, 1.0, 1.3, 1.4, 1.2, 0.8};
// Indexed by month less one, so the first entry is January.
constexpr std::array<double, 12> kSeason = {1.0,  0.95, 1.0,  1.05, 1.05, 1.1,
                                            1.15, 1.1,  1.05, 1.0,  0.95, 1.05};

// Holds the shop and writes its history. Items and customers are sorted by the day they start, so
// those in business on a given day are a prefix of their vector, and moving the end of that prefix
// is all it takes to admit new ones. An object is good for one run(), since the vectors are only
// appended to.
class Generator {
public:
    Generator(data::Connection& c, const DemoVolumes& v, unsigned seed, Interaction* ui)
        : m_conn(c), m_v(v), m_rng(seed), m_ui(ui) {}

    DemoSummary run();

private:
    void settlePeriod();
    void addUsers(DemoSummary& s);
    void makeAccounts();
    void makeItems();
    void prepare();
    void writeReference();
    void writeAccounts();
    void writeChartAndJournal();
    void writeItems();
    void generateDays();
    void supplyInvoice(Day d, int time);
    void salesInvoice(Day d, int time, std::int64_t& remainingLines,
                      std::int64_t remainingInvoices);
    // One sales line of an item as a customer asks for it.
    Line askFor(int item, bool wholesale, std::mt19937& rng) const;
    // The line cut down to what is on the shelf; false when nothing of it is there.
    bool fitToStock(Line& line, bool wholesale) const;
    // A box line of qty 2 for an item with cap 12 is 24 pieces.
    double pieces(const Line& l) const {
        return l.unit == codes::kUnitBox ? l.qty * m_items[l.item].cap : l.qty;
    }
    // Expected pieces a day of an open item, from its popularity and the planned sales.
    double pace(const Item& it, Day d) const;
    // Days the shelf lasts at that pace.
    double cover(const Item& it, Day d) const { return it.stock / std::max(1e-6, pace(it, d)); }
    void stockTheShop(const std::vector<int>& salesPerDay);
    // Accounts with money outstanding, in no order; settled ones leave when met.
    struct Debtors {
        // Indexes into m_accounts. pickDebtor() removes settled accounts by swapping in the last
        // entry, which is why the order means nothing.
        std::vector<int> list;
        // Keeps an account from entering the list twice when its debt grows again.
        std::vector<char> listed; // by account index
    };
    // The fixed terms of one kind of voucher. receipt chooses between the table for incoming and
    // the one for outgoing money, a debt below wholeBelow is paid in full, the advance range
    // applies when nobody owes, and the three texts become the voucher's notes.
    struct Settling {
        bool receipt;
        const Odds<int>* pays;
        double wholeBelow, advanceFrom, advanceTo;
        const char *whole, *part, *advance;
    };
    int pickDebtor(Debtors& debtors);
    void oweMore(Debtors& debtors, int account, double amount);
    void settle(Day d, Debtors& debtors, int fallback, const Settling& how);
    void receipt(Day d);
    void supplierPayment(Day d);
    void expensePayment(Day d);
    // Whether the next of `planned` documents comes back; picked so that exactly as many
    // as planned do.
    bool comesBack(std::int64_t planned, std::int64_t& seen, int& left);
    // A return of a document: same account and payment method.
    Doc returnOf(const Doc& doc, int role, double share);
    // One or two of a document's lines, part of their quantity.
    std::vector<Line> linesBack(const std::vector<Line>& lines, bool atMostABox);
    void flushReturns(Day upTo);
    void writeDoc(DocTables& t, const Doc& doc, const std::function<void(data::Statement&)>& extra);
    void writeVoucher(data::Statement& st, std::int64_t id, const Account& a, double value,
                      const std::string& notes, Day d, int pay, std::int64_t user);
    void row();
    std::vector<int> dailyTimes(Day d, int count);
    // Opening hours: 9:00 to 22:00, Friday from 16:00, the last day until it closes.
    std::pair<int, int> openPartOfHour(Day d, int hour) const; // seconds, empty when closed
    std::vector<double> salesByHour(Day d) const;
    int opensAt(Day d) const { return weekday(d) == kFriday ? kFridayOpens : kOpens; }
    int closesAt(Day d) const { return d == m_lastDay ? m_lastDayCloses : kCloses; }
    int pickCustomer(bool preferShop);
    // The user who keys a document in: mostly the one whose job it is, else the administrator.
    std::int64_t pickUser(int role, double share) {
        return m_userIds[chance(share) ? role : Admin];
    }
    double uniform(double a, double b) {
        return std::uniform_real_distribution<double>(a, b)(m_rng);
    }
    // Both ends can be drawn, and a must not be greater than b.
    int between(int a, int b) { return std::uniform_int_distribution<int>(a, b)(m_rng); }
    bool chance(double p) { return uniform(0, 1) < p; }
    // Goes into the ok column of documents: those of the last day are still open, earlier ones
    // count as posted.
    bool posted(Day d) const { return d < m_lastDay; }

    data::Connection& m_conn;
    DemoVolumes m_v;
    // The data's only random source. One draw more, fewer or in another place changes what follows
    // it for the same seed.
    std::mt19937 m_rng;
    Interaction* m_ui;

    Day m_firstDay = 0, m_lastDay = 0;
    int m_lastDayCloses = kCloses;
    // Date texts of the period, looked up at the day less m_firstDay, so a day outside the period
    // must not get here.
    std::vector<std::string> m_dayText;

    // The last name is the number of roles and sizes the array of user ids, which is indexed by
    // the others.
    enum Role { Admin, Cashier, Accountant, Storekeeper, Roles };
    std::array<std::int64_t, Roles> m_userIds{};

    std::vector<Item> m_items;
    // Running sums of the item weights in the order of m_items, so that drawPrefix() can limit
    // itself to the first m_itemsOpen of them.
    std::vector<double> m_itemCum;
    std::vector<Account> m_accounts;
    std::vector<int> m_customers, m_suppliers, m_expenses; // indexes into m_accounts, oldest first
    std::vector<double> m_customerCum, m_expenseCum;
    // Item indexes for each supplier in ascending order, which supplyInvoice() needs for its
    // binary search.
    std::vector<std::vector<int>> m_supplierItems;
    std::vector<std::vector<double>> m_supplierItemCum;
    // Lengths of the prefixes of m_items and m_customers that are in business; they only grow as
    // the days pass.
    std::size_t m_itemsOpen = 0, m_customersOpen = 0;
    std::vector<double> m_linesPerDay; // planned sales lines a day, smoothed over a month ahead
    double m_restockDays = 14;         // days a delivery should last

    DocTables m_sales, m_supply, m_salesReturns, m_purchaseReturns;
    std::unique_ptr<data::Statement> m_receipt, m_payment;
    Debtors m_owingCustomers, m_owedSuppliers;
    std::int64_t m_receipts = 0, m_payments = 0;
    // Returns made up on the day of their invoice but due later. The key of day and time yields
    // them in time order, and a multimap allows two at the same second.
    std::multimap<std::pair<Day, int>, Doc> m_pendingSalesReturns, m_pendingPurchaseReturns;
    // Returns still to be handed out. Together with the documents seen so far they let comesBack()
    // reach the planned number exactly.
    int m_salesReturnsLeft = 0, m_purchaseReturnsLeft = 0;
    std::int64_t m_salesSeen = 0, m_supplySeen = 0;

    std::unique_ptr<DemoBulkLoad> m_bulk;
    long long m_rowsDone = 0, m_rowsExpected = 1;
};

// Fixes the first and last day, the closing time of the last day and the table of date texts. It
// has to come first, because the dates of accounts, items and documents are all drawn relative to
// this period.
void Generator::settlePeriod() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char today[16];
    std::strftime(today, sizeof today, "%Y-%m-%d", &local);
    const std::string last = m_v.lastDay.empty() ? std::string(today) : m_v.lastDay;
    m_lastDay = parseDay(last);
    // Both ends count: 21 days that end on the 31st begin on the 11th. Fewer than one day is taken
    // as one.
    m_firstDay = m_lastDay - std::max(1, m_v.days) + 1;
    // A negative setting means none was given. If the last day is then today, sales stop at the
    // present time, so that no document lies in the future.
    if (m_v.lastDayClosesAt >= 0)
        m_lastDayCloses = std::min(kCloses, m_v.lastDayClosesAt);
    else if (last == today)
        m_lastDayCloses =
            std::min(kCloses, local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec);
    for (Day d = m_firstDay; d <= m_lastDay; ++d)
        m_dayText.push_back(dayText(d));
}

// The administrator must exist already and is taken to be the user with the lowest id. The
// passwords are drawn outside m_rng, so they do not disturb the data of a seed, and the summary
// carries them back to the caller.
void Generator::addUsers(DemoSummary& s) {
    struct Spec {
        Role role;
        const char* name;
        const char* title;
        std::vector<std::string> rights;
    };
    const std::vector<Spec> specs = {
        {Cashier, "cashier", "cashier", {"B_Sales"}},
        {Accountant,
         "accountant",
         "accountant",
         {"B_Accounts", "B_in_money", "B_out_money", "B_Account_Sheet", "B_TreeAccount", "B_Tran",
          "B_Reports"}},
        {Storekeeper, "storekeeper", "storekeeper", {"B_items", "B_buy"}},
    };
    m_userIds[Admin] = data::queryScalar(m_conn, "SELECT min(id) FROM users").toInt();
    for (const auto& spec : specs) {
        const std::string pw = freshPassword();
        m_userIds[spec.role] = addUser(m_conn, spec.name, pw, spec.rights);
        s.users.push_back({spec.name, pw, spec.title});
    }
}

// Creates all the accounts in memory, sorts them by age and gives each its id, opening balance
// and, for customers and expenses, its weight in later draws. Nothing is written yet.
void Generator::makeAccounts() {
    // One customer in eight is a shop. The same whole-number division is used for both groups, so
    // they add up to the plan: 14 customers are 13 persons and 1 shop.
    auto persons = demo::partyNames(demo::PartyKind::Person, m_v.customers - m_v.customers / 8,
                                    kAccountNameChars, m_rng);
    auto shops =
        demo::partyNames(demo::PartyKind::Shop, m_v.customers / 8, kAccountNameChars, m_rng);
    auto suppliers =
        demo::partyNames(demo::PartyKind::Supplier, m_v.suppliers, kAccountNameChars, m_rng);
    const auto& kinds = demo::expenseKinds();
    const auto& cities = demo::cities();
    // Some day in the 400 before the period, for parties that are there from the start.
    auto founding = [&] { return m_firstDay - between(1, 400); };
    auto add = [&](int type, std::string name, bool shop, Day since) {
        Account a;
        a.type = type;
        a.name = std::move(name);
        a.shop = shop;
        a.since = since;
        a.sinceTime = between(kOpens, kCloses - 1);
        if (type != codes::kTypeExpenses) {
            a.mobile = demo::mobileNumber(m_rng);
            a.address = cities[between(0, int(cities.size()) - 1)];
        }
        m_accounts.push_back(std::move(a));
    };
    for (auto& n : persons)
        add(codes::kTypeCustomers, n, false,
            chance(m_v.foundingShare) ? founding() : between(m_firstDay, m_lastDay));
    for (auto& n : shops)
        add(codes::kTypeCustomers, n, true,
            chance(m_v.foundingShare) ? founding() : between(m_firstDay, m_lastDay));
    for (auto& n : suppliers)
        add(codes::kTypeSuppliers, n, false, founding());
    for (int i = 0; i < m_v.expenseAccounts; ++i) {
        // These dates are no later than the oldest a party can have, so the expense accounts take
        // the front of the list, apart from a possible tie.
        add(codes::kTypeExpenses, kinds[i].name, false, m_firstDay - 400 - i);
        m_accounts.back().expenseKind = i;
    }
    // Shuffled before a stable sort, so that accounts of the same day come in mixed order instead
    // of grouped by type.
    std::shuffle(m_accounts.begin(), m_accounts.end(), m_rng);
    std::stable_sort(m_accounts.begin(), m_accounts.end(),
                     [](auto& a, auto& b) { return a.since < b.since; });
    // Sized before the loop, because oweMore() looks accounts up here from the first one on.
    m_owingCustomers.listed.assign(m_accounts.size(), 0);
    m_owedSuppliers.listed.assign(m_accounts.size(), 0);
    for (std::size_t i = 0; i < m_accounts.size(); ++i) {
        Account& a = m_accounts[i];
        // Ids follow the sorted order, so a later account has a higher number.
        a.id = std::int64_t(i) + 1;
        const bool old = a.since < m_firstDay;
        if (a.type == codes::kTypeCustomers) {
            a.description = a.shop ? "زبون جملة" : "زبون";
            // Only customers from before the period can bring a balance with them; one who joins
            // later starts at zero.
            if (old && chance(0.3)) a.bal = roundTo(uniform(20, 1500), 0.25);
            oweMore(m_owingCustomers, int(i), a.bal);
            m_customers.push_back(int(i));
            // The exponential of a normal draw gives many small buyers and a few very large ones,
            // and shops count three times as much. The sums run parallel to m_customers.
            m_customerCum.push_back((m_customerCum.empty() ? 0 : m_customerCum.back()) +
                                    std::exp(std::normal_distribution<double>(0, 1)(m_rng)) *
                                        (a.shop ? 3 : 1));
        } else if (a.type == codes::kTypeSuppliers) {
            a.description = "مورد";
            // The shop owes its suppliers: their opening balances are credits.
            if (chance(0.4)) a.bal = -roundTo(uniform(500, 20000), 0.25);
            // The sign turns here, because owed is positive for what the shop owes: a balance of
            // -500 becomes a debt of 500.
            oweMore(m_owedSuppliers, int(i), -a.bal);
            m_suppliers.push_back(int(i));
        } else {
            a.description = "حساب مصروفات";
            m_expenses.push_back(int(i));
            m_expenseCum.push_back((m_expenseCum.empty() ? 0 : m_expenseCum.back()) +
                                   kinds[a.expenseKind].weight);
        }
    }
}

// Prices the catalogue, sorts it by starting day and then deals out popularity, codes and
// suppliers. Whatever depends on an item's index comes after the sort.
void Generator::makeItems() {
    auto catalogue = demo::catalogueItems(m_v.items, kItemNameChars, m_rng);
    // One price level for each brand, so that its items are dear or cheap together.
    std::vector<double> brandFactor(kBrands);
    for (auto& f : brandFactor)
        f = uniform(0.85, 1.3);
    m_items.reserve(catalogue.size());
    for (auto& c : catalogue) {
        Item it;
        it.name = std::move(c.name);
        it.cap = c.cap;
        it.brand = c.brand;
        it.priceOne =
            std::max(0.25, roundTo(c.price * brandFactor[c.brand] * uniform(0.95, 1.08), 0.25));
        // Cost is 66 to 82 percent of the retail price, rounded down to an eighth and never below
        // one eighth.
        it.cost = std::max(0.125, floorTo(it.priceOne * uniform(0.66, 0.82), 0.125));
        if (it.cost >= it.priceOne) it.cost = it.priceOne - 0.125;
        // The wholesale price lies 35 to 60 percent of the way from cost to retail: with cost 3,
        // retail 4 and half way it is 3.5. The clamp undoes rounding that steps outside the two.
        it.rate = std::clamp(roundTo(it.cost + (it.priceOne - it.cost) * uniform(0.35, 0.6), 0.125),
                             it.cost, it.priceOne);
        // A box is 3 percent cheaper than its pieces at the wholesale price, but not below cost:
        // 12 x 3.5 x 0.97 = 40.74 becomes 40.75, against a floor of 36 at cost 3.
        it.priceBox = std::max(roundTo(it.cap * it.rate * 0.97, 0.25), it.cap * it.cost);
        it.since = chance(m_v.foundingShare) ? m_firstDay - between(1, 400)
                                             : between(m_firstDay, m_lastDay);
        m_items.push_back(std::move(it));
    }
    // From here on an item's index is final: it decides the database ID, the running sums and the
    // supplier lists. Sorting by starting day is what makes the items in business a prefix.
    std::stable_sort(m_items.begin(), m_items.end(),
                     [](auto& a, auto& b) { return a.since < b.since; });

    // Popularity falls off with rank; the ranks are dealt out at random.
    std::vector<int> rank(m_items.size());
    for (std::size_t i = 0; i < rank.size(); ++i)
        rank[i] = int(i);
    std::shuffle(rank.begin(), rank.end(), m_rng);
    // Most of a brand comes from one supplier; the rest is bought wherever it is offered.
    std::vector<int> brandSupplier(kBrands);
    for (auto& s : brandSupplier)
        s = between(0, m_v.suppliers - 1);
    m_supplierItems.assign(m_v.suppliers, {});
    m_supplierItemCum.assign(m_v.suppliers, {});
    std::vector<int> serialOfBrand(kBrands, 0);
    for (std::size_t i = 0; i < m_items.size(); ++i) {
        Item& it = m_items[i];
        // The offset flattens the top of the curve: rank 0 weighs about 0.139 and rank 92 about
        // 0.0126, eleven times less rather than many dozens.
        it.weight = 1.0 / std::pow(rank[i] + 8.0, 0.95);
        m_itemCum.push_back((m_itemCum.empty() ? 0 : m_itemCum.back()) + it.weight);
        // Three fixed digits, three for the brand and six for the serial make the twelve that
        // withCheckDigit() expects. The serial counts within a brand, so no two items share a
        // code.
        it.code =
            withCheckDigit("624" + digits(it.brand, 3) + digits(++serialOfBrand[it.brand], 6));
        // This draw decides which supplier supplyInvoice() later orders the item from; an item
        // keeps the same one throughout.
        it.supplier = chance(0.6) ? brandSupplier[it.brand] : between(0, m_v.suppliers - 1);
        auto& list = m_supplierItems[it.supplier];
        auto& cum = m_supplierItemCum[it.supplier];
        list.push_back(int(i));
        cum.push_back((cum.empty() ? 0 : cum.back()) + it.weight);
    }
}

// To be called once after each row put into a bulk-loaded table, since it drives the batch commits
// as well as the progress.
void Generator::row() {
    m_bulk->rowWritten();
    // The expected number is an estimate, so the count is capped there and the progress cannot
    // pass the end. Reporting once in 4096 rows keeps it cheap.
    if (++m_rowsDone % 4096 == 0 && m_ui)
        m_ui->progress(kCaption, std::min(m_rowsDone, m_rowsExpected), m_rowsExpected);
}

// Prepares the statements that are run again and again. Header and line statements use the same
// parameter names for each kind of document, which is what lets a single writeDoc() serve all
// four.
void Generator::prepare() {
    auto lines = [&](const char* table) {
        return m_conn.prepare(std::string("INSERT INTO ") + table +
                              " (id, id_m, items, Qty, Price, Amount, id_item, ID_uNIT, CAP)"
                              " VALUES (:id, :m, :items, :qty, :price, :amount, :item, :unit, :cap)");
    };
    m_sales.header = m_conn.prepare("INSERT INTO Looksys (id, id_master, idDisplay, dateTran, "
                                    "TimeTran, StNo, NameSt, notes, ok, user_id, Tot,"
                                    " codebody) VALUES (:id, :type, :pay, :date, :time, :acc, "
                                    ":name, :notes, :ok, :user, :tot, :mobile)");
    m_sales.lines = lines("d_z");
    m_supply.header = m_conn.prepare("INSERT INTO Looksys1 (id, idDisplay, dateTran, TimeTran, "
                                     "StNo, NameSt, notes, ok, user_id, Tot, no_doc,"
                                     " Type_Currency, Rate) VALUES (:id, :pay, :date, :time, :acc, "
                                     ":name, :notes, :ok, :user, :tot, :doc, 1, 1.0)");
    m_supply.lines = lines("d_z1");
    // A purchase return keeps its supply invoice's currency and rate (the shop's own here).
    auto returns = [&](const char* table, bool inCurrency) {
        return m_conn.prepare(
            std::string("INSERT INTO ") + table +
            " (id, idDisplay, dateTran, TimeTran, StNo, NameSt, notes, ok, user_id, Tot, no_doc" +
            (inCurrency ? ", Type_Currency, Rate" : "") +
            ") VALUES (:id, :pay, :date, :time, :acc, :name, :notes, :ok, :user, :tot, :doc" +
            (inCurrency ? ", 1, 1.0" : "") + ")");
    };
    m_salesReturns.header = returns("Looksys2", false);
    m_salesReturns.lines = lines("d_z2");
    m_purchaseReturns.header = returns("Looksys3", true);
    m_purchaseReturns.lines = lines("d_z3");
    // Receipts and payments take the same parameters; only the receipts table is given an ok
    // column, written as NULL.
    auto voucher = [&](const char* table, bool withOk) {
        return m_conn.prepare(std::string("INSERT INTO ") + table +
                              " (id, no_st, value1, notes, flag, USer_id, TranDate, Type_Pay" +
                              (withOk ? ", ok" : "") +
                              ") VALUES (:id, :acc, :value, :notes, :flag, :user, :date, :pay" +
                              (withOk ? ", NULL" : "") + ")");
    };
    m_receipt = voucher("in_money", true);
    m_payment = voucher("out_money", false);
}

// Fills in the company, the lists of nations and jobs, and the employees. These are few rows, so
// each statement is prepared afresh. The company row is updated, not inserted, and so has to be
// there already.
void Generator::writeReference() {
    auto exec = [&](const std::string& sql,
                    const std::vector<std::pair<std::string, Value>>& params) {
        auto st = m_conn.prepare(sql);
        for (auto& [n, v] : params)
            st->bind(n, v);
        st->step();
    };
    exec("UPDATE infoCompany SET CompanyName = :n, Address = :a, Telephone = :t, Email = :e, "
         "WebSite = :w,"
         " Facebook = :f, Whastup = :p WHERE id = (SELECT min(id) FROM infoCompany)",
         {{"n", "أسواق الزمرقة للمواد الغذائية"},
          {"a", "طرابلس - شارع الجمهورية"},
          {"t", "021-4440000 / 091-2223344"},
          {"e", "info@zumraqa.example"},
          {"w", "www.zumraqa.example"},
          {"f", "facebook.com/zumraqa.example"},
          {"p", "+218912223344"}});
    const auto& nations = demo::nations();
    // Ids are list positions plus one, which the employees below rely on when they draw a nation
    // or a job by number.
    for (std::size_t i = 0; i < nations.size(); ++i)
        exec("INSERT INTO nation (id, nation) VALUES (:id, :n)",
             {{"id", int(i + 1)}, {"n", nations[i]}});
    const auto& jobs = demo::jobs();
    for (std::size_t i = 0; i < jobs.size(); ++i)
        exec("INSERT INTO job (id, job) VALUES (:id, :n)", {{"id", int(i + 1)}, {"n", jobs[i]}});
    auto names = demo::partyNames(demo::PartyKind::Person, m_v.employees, kAccountNameChars, m_rng);
    for (int i = 0; i < m_v.employees; ++i) {
        // The first employee gets the first job, with one and a half times the pay, and the others
        // share the rest of the list. Each is 20 to 55 years old on the first day of the period.
        const int job = i == 0 ? 1 : between(2, int(jobs.size()));
        const int nation = chance(0.7) ? 1 : between(2, int(nations.size()));
        exec("INSERT INTO Employee (Emp_ID, NameEmp, Brithdate, ID_Nation, ID_JOB, "
             "Date_Update_SALARY, Salary_Basic)"
             " VALUES (:e, :n, :b, :nat, :job, :u, :s)",
             {{"e", 1001 + i},
              {"n", names[i]},
              {"b", dayText(m_firstDay - between(20 * 365, 55 * 365))},
              {"nat", nation},
              {"job", job},
              {"u", m_dayText[between(0, int(m_dayText.size()) - 1)]},
              {"s", roundTo(uniform(900, 2500) * (job == 1 ? 1.5 : 1.0), 50)}});
    }
}

void Generator::writeAccounts() {
    auto st = m_conn.prepare("INSERT INTO STUDENT (no_st, name_st, type_class, mobile_st, address, "
                             "DATECREATE, TIMECREATE, Name_Eng,"
                             " Main_Acc, bal) VALUES (:id, :name, :type, :mobile, :address, :date, "
                             ":time, :descr, :type, :bal)");
    // A missing mobile or address is stored as NULL and not as empty text; expense accounts have
    // neither. The type goes into two columns from a single parameter.
    for (const Account& a : m_accounts) {
        st->reset();
        st->bind("id", Value(a.id));
        st->bind("name", Value(a.name));
        st->bind("type", Value(a.type));
        st->bind("mobile", a.mobile.empty() ? Value() : Value(a.mobile));
        st->bind("address", a.address.empty() ? Value() : Value(a.address));
        st->bind("date", Value(dayText(a.since)));
        st->bind("time", Value(timeText(a.sinceTime)));
        st->bind("descr", Value(a.description));
        st->bind("bal", Value(a.bal));
        st->step();
        row();
    }
}

// A small chart of accounts on four levels and a handful of balanced, saved entries over the
// period (the first two posted), so that the chart, the journal and the trial balance show
// something. Fixed data: it draws nothing from the random source.
void Generator::writeChartAndJournal() {
    struct ChartRow {
        int level;
        // Keys run on through a whole level, while code starts again under each parent: the
        // second-level row with keys 2 and 3 has code 1.
        std::int64_t id1, id2, id3, id4;
        int code;
        const char* name;
    };
    static const ChartRow kChart[] = {
        {1, 1, 0, 0, 0, 1, "الاصول"},           {1, 2, 0, 0, 0, 2, "الخصوم"},
        {1, 3, 0, 0, 0, 3, "الايرادات"},        {1, 4, 0, 0, 0, 4, "المصروفات"},
        {2, 1, 1, 0, 0, 1, "الاصول المتداولة"}, {2, 1, 2, 0, 0, 2, "الاصول الثابتة"},
        {2, 2, 3, 0, 0, 1, "الموردون"},         {2, 2, 4, 0, 0, 2, "رأس المال"},
        {2, 3, 5, 0, 0, 1, "المبيعات"},         {2, 4, 6, 0, 0, 1, "مصروفات التشغيل"},
        {3, 1, 1, 1, 0, 1, "النقدية"},          {3, 1, 1, 2, 0, 2, "المخزون"},
        {3, 1, 2, 3, 0, 1, "الاثاث والمعدات"},  {3, 4, 6, 4, 0, 1, "الايجار"},
        {3, 4, 6, 5, 0, 2, "الرواتب"},          {3, 4, 6, 6, 0, 3, "الكهرباء والمياه"},
        {4, 1, 1, 1, 1, 1, "الخزينة الرئيسية"}, {4, 1, 1, 1, 2, 2, "حساب المصرف"},
    };
    const Value admin(m_userIds[Admin]);
    for (const ChartRow& a : kChart) {
        static const char* const kInsert[] = {
            "INSERT INTO Acc1 (id1, AccName1, id_user, code_id) VALUES (:id1, :name, :user, :code)",
            "INSERT INTO Acc2 (id2, id1, AccName2, id_user, code_id) VALUES (:id2, :id1, :name, "
            ":user, "
            ":code)",
            "INSERT INTO Acc3 (id3, id2, id1, AccName3, id_user, code_id) VALUES (:id3, :id2, "
            ":id1, "
            ":name, :user, :code)",
            "INSERT INTO Acc4 (id4, id3, id2, id1, AccName4, id_user, code_id) VALUES (:id4, :id3, "
            ":id2, :id1, :name, :user, :code)"};
        // The level picks the table. The chart is listed from the top down, so a parent is in
        // place before its children.
        auto st = m_conn.prepare(kInsert[a.level - 1]);
        const std::int64_t ids[] = {a.id1, a.id2, a.id3, a.id4};
        static const char* const kKeys[] = {"id1", "id2", "id3", "id4"};
        // A statement names only the keys of its own level and those above it, so no more than
        // that may be bound.
        for (int i = 0; i < a.level; ++i)
            st->bind(kKeys[i], Value(ids[i]));
        st->bind("name", Value(std::string(a.name)));
        st->bind("user", admin);
        st->bind("code", Value(a.code));
        st->step();
    }

    // An account by its keys from the top; 0 below its level.
    struct Side {
        std::int64_t id1, id2, id3, id4;
    };
    struct Entry {
        // Positions are relative so that the entries spread over a period of any length.
        int dayFromStart; // out of 100 of the period
        const char* notes;
        double amount;
        Side debit, credit;
        bool posted;
    };
    static const Entry kEntries[] = {
        {0, "رأس المال المودع في المصرف", 50000, {1, 1, 1, 2}, {2, 4, 0, 0}, true},
        {10, "شراء اثاث ومعدات للمحل", 8000, {1, 2, 3, 0}, {1, 1, 1, 2}, true},
        {30, "شراء بضاعة على حساب الموردين", 12000, {1, 1, 2, 0}, {2, 3, 0, 0}, false},
        {55, "مبيعات نقدية", 6500, {1, 1, 1, 1}, {3, 5, 0, 0}, false},
        {75, "ايجار المحل", 1500, {4, 6, 4, 0}, {1, 1, 1, 1}, false},
        {90, "رواتب الموظفين", 3200, {4, 6, 5, 0}, {1, 1, 1, 2}, false},
    };
    auto master = m_conn.prepare("INSERT INTO TranMaster (DateTran, notes, user_id, Balanced, ok) "
                                 "VALUES (:date, :notes, :user, 1, :ok)");
    auto line =
        m_conn.prepare("INSERT INTO TranDetails (id_Master, Accid1, Accid2, Accid3, Accid4, "
                       "Value1, Value2) VALUES (:entry, :a1, :a2, :a3, :a4, :debit, :credit)");
    const int days = int(m_dayText.size());
    for (const Entry& e : kEntries) {
        master->reset();
        // Turns the percentage into a day index: with 21 days, 55 gives 55 x 20 / 100 = 11, the
        // twelfth day. Counting with one day less keeps 100 percent on the last day.
        master->bind("date", Value(m_dayText[std::size_t(e.dayFromStart * (days - 1) / 100)]));
        master->bind("notes", Value(std::string(e.notes)));
        master->bind("user", Value(m_userIds[Accountant]));
        master->bind("ok", Value(e.posted ? 1 : 0));
        master->step();
        // The entry's id is given by the database, so it has to be fetched before any other insert
        // on this connection.
        const std::int64_t entry = m_conn.lastInsertId();
        // Two lines with the same amount, the debit in Value1 and the credit in Value2 with the
        // other side NULL, so the entry is balanced as its master row states.
        for (const bool debit : {true, false}) {
            const Side& side = debit ? e.debit : e.credit;
            const std::int64_t ids[] = {side.id1, side.id2, side.id3, side.id4};
            static const char* const kKeys[] = {"a1", "a2", "a3", "a4"};
            line->reset();
            line->bind("entry", Value(entry));
            for (int i = 0; i < 4; ++i)
                line->bind(kKeys[i], ids[i] ? Value(ids[i]) : Value());
            line->bind("debit", debit ? Value(e.amount) : Value());
            line->bind("credit", debit ? Value() : Value(e.amount));
            line->step();
        }
    }
}

// Runs after the days have been generated, because stockTheShop() sets the opening stock there.
// The IDs are the same index plus one that the document lines already carry.
void Generator::writeItems() {
    auto st = m_conn.prepare("INSERT INTO ITEMS (ID, ID_ITEM, ITEM, COST, PRICE_ONE, PRICE_BOX, "
                             "UNIT_ONE, UNIT_BOX, CAP, Balance_First,"
                             " Type_Currency, Rate) VALUES (:id, :code, :name, :cost, :one, :box, "
                             ":u1, :u2, :cap, :first, 1, :rate)");
    auto bc = m_conn.prepare("INSERT INTO barcode (id_item, barcode) VALUES (:item, :code)");
    for (std::size_t i = 0; i < m_items.size(); ++i) {
        const Item& it = m_items[i];
        st->reset();
        st->bind("id", Value(std::int64_t(i) + 1));
        st->bind("code", Value(it.code));
        st->bind("name", Value(it.name));
        st->bind("cost", Value(it.cost));
        st->bind("one", Value(it.priceOne));
        st->bind("box", Value(it.priceBox));
        st->bind("u1", Value(codes::kUnitPiece));
        st->bind("u2", Value(codes::kUnitBox));
        st->bind("cap", Value(double(it.cap)));
        st->bind("first", Value(it.opening));
        st->bind("rate", Value(it.rate));
        st->step();
        row();
        // Extra codes are the shop's own in-store codes (prefix 2), so never another
        // item's main code.
        const int extra = chance(0.12) ? (chance(0.2) ? 2 : 1) : 0;
        for (int k = 0; k < extra; ++k) {
            bc->reset();
            bc->bind("item", Value(std::int64_t(i) + 1));
            // The prefix, the number of the extra code and ten digits of the item ID make twelve
            // digits, so two codes of one item differ in the second digit.
            bc->bind("code", Value(withCheckDigit("2" + std::to_string(k) +
                                                  digits(std::int64_t(i) + 1, 10))));
            bc->step();
            row();
        }
    }
}

// Hours count from 9:00, and the end is exclusive. On a Friday hour 6 would run from 15:00 to
// 16:00; the late opening moves its start to 16:00 as well, which leaves it empty, and hour 7 is
// the first with any time in it.
std::pair<int, int> Generator::openPartOfHour(Day d, int hour) const {
    return {std::max(kOpens + hour * 3600, opensAt(d)),
            std::min(kOpens + (hour + 1) * 3600, closesAt(d))};
}

// Weights the hours of one day by how long the shop is open in each. If the last day closes at
// 10:30, the hour from 10:00 counts half, 0.8 x 0.5 = 0.4, and later hours count nothing.
std::vector<double> Generator::salesByHour(Day d) const {
    std::vector<double> w;
    for (std::size_t h = 0; h < kSalesByHour.size(); ++h) {
        const auto [from, to] = openPartOfHour(d, int(h));
        w.push_back(to > from ? kSalesByHour[h] * (to - from) / 3600.0 : 0.0);
    }
    return w;
}

// Draws an hour by its weight and then a second within it. The times come back sorted, so that
// invoices numbered in this order also follow the clock.
std::vector<int> Generator::dailyTimes(Day d, int count) {
    // A day without open hours has weight zero when the invoices are shared out, so it is expected
    // to leave here before a distribution is built from zeros.
    if (count <= 0) return {};
    const auto w = salesByHour(d);
    std::discrete_distribution<int> hour(w.begin(), w.end());
    std::vector<int> times;
    for (int i = 0; i < count; ++i) {
        const auto [from, to] = openPartOfHour(d, hour(m_rng));
        // The end of the hour is exclusive, hence one second less.
        times.push_back(between(from, std::max(from, to - 1)));
    }
    std::sort(times.begin(), times.end());
    return times;
}

// Returns an index into m_accounts, or -1 while no customer has started yet. With preferShop it
// draws up to six times and stops at the first shop; failing that, the last person drawn is kept,
// so a wholesale buyer is not certain to be a shop.
int Generator::pickCustomer(bool preferShop) {
    if (m_customersOpen == 0) return -1;
    int best = -1;
    for (int tries = 0; tries < (preferShop ? 6 : 1); ++tries) {
        best = m_customers[drawPrefix(m_customerCum, m_customersOpen, m_rng)];
        if (!preferShop || m_accounts[best].shop) break;
    }
    return best;
}

// Stores a header and then its lines. The id must be set and the day must lie in the period.
// `extra` binds the header parameters that only some of the tables have, and it has to bind all of
// those, since the statement runs right after it.
void Generator::writeDoc(DocTables& t, const Doc& doc,
                         const std::function<void(data::Statement&)>& extra) {
    data::Statement& h = *t.header;
    h.reset();
    h.bind("id", Value(doc.id));
    h.bind("pay", Value(doc.pay));
    h.bind("date", Value(m_dayText[doc.day - m_firstDay]));
    h.bind("time", Value(timeText(doc.time)));
    if (doc.account >= 0) {
        h.bind("acc", Value(m_accounts[doc.account].id));
        h.bind("name", Value(m_accounts[doc.account].name));
    } else {
        // Bound as NULL outright, so that the previous document's customer cannot carry over.
        h.bind("acc", Value());
        h.bind("name", Value());
    }
    h.bind("notes", doc.notes.empty() ? Value() : Value(doc.notes));
    h.bind("ok", Value(posted(doc.day)));
    h.bind("user", Value(doc.user));
    // Summed from the lines, so the header always agrees with the amounts written below it.
    h.bind("tot", Value(doc.total()));
    extra(h);
    h.step();
    ++t.headers;
    row();
    data::Statement& l = *t.lines;
    for (const Line& line : doc.lines) {
        const Item& it = m_items[line.item];
        l.reset();
        l.bind("id", Value(++t.lastLineId));
        l.bind("m", Value(doc.id));
        l.bind("items", Value(it.name));
        l.bind("qty", Value(line.qty));
        l.bind("price", Value(line.price));
        l.bind("amount", Value(line.amount()));
        // Refers to the ID the item will have; its own row is only written at the end of the run.
        l.bind("item", Value(std::int64_t(line.item) + 1));
        l.bind("unit", Value(line.unit));
        l.bind("cap", Value(double(it.cap)));
        l.step();
        ++t.lineRows;
        row();
    }
}

// Serves receipts and payments alike, as both statements take the same parameters. The flag is set
// for days more than two before the last: if that is the 31st, vouchers up to the 28th carry it.
void Generator::writeVoucher(data::Statement& st, std::int64_t id, const Account& a, double value,
                             const std::string& notes, Day d, int pay, std::int64_t user) {
    st.reset();
    st.bind("id", Value(id));
    st.bind("acc", Value(a.id));
    st.bind("value", Value(value));
    st.bind("notes", Value(notes));
    // Vouchers are posted once the day's cash has been counted, a few days on.
    st.bind("flag", Value(d < m_lastDay - 2));
    st.bind("user", Value(user));
    st.bind("date", Value(m_dayText[d - m_firstDay]));
    st.bind("pay", Value(pay));
    st.step();
    row();
}

// Makes up one sale: kind, payment, customer, number of lines and then the goods, taken from stock
// as they are chosen. remainingLines is reduced for the caller, while remainingInvoices still
// counts this invoice. A return is decided on here too, but waits for its own day.
void Generator::salesInvoice(Day d, int time, std::int64_t& remainingLines,
                             std::int64_t remainingInvoices) {
    Doc inv;
    inv.id = ++m_sales.lastId;
    inv.day = d;
    inv.time = time;
    inv.user = pickUser(Cashier, 0.75);
    const bool wholesale = chance(kWholesaleShare);
    static const Odds<int> wholesalePay = {{codes::kPayOnAccount, 0.55},
                                           {codes::kPayCash, 0.25},
                                           {codes::kPayCheque, 0.15},
                                           {codes::kPayEPay, 0.05}};
    static const Odds<int> retailPay = {{codes::kPayCash, 0.70},
                                        {codes::kPayOnAccount, 0.12},
                                        {codes::kPayEPay, 0.09},
                                        {codes::kPayMobiCash, 0.07},
                                        {codes::kPayCheque, 0.02}};
    static const Odds<int> returnDelay = {{0, 0.4}, {1, 0.3}, {2, 0.2}, {3, 0.1}};
    inv.pay = drawFrom(wholesale ? wholesalePay : retailPay, m_rng);
    // Sales on account and wholesale ask for a named customer, as do 12 percent of the others; the
    // rest stay anonymous.
    if (inv.pay == codes::kPayOnAccount || wholesale || chance(0.12))
        inv.account = pickCustomer(wholesale);
    // A sale on account needs a customer; before the first one exists it is paid in cash.
    if (inv.account < 0 && inv.pay == codes::kPayOnAccount) inv.pay = codes::kPayCash;

    // Lines: a long tail of big baskets; wholesale baskets twice as long. The mean follows
    // what is left to reach the planned number of lines.
    std::int64_t n;
    // Dividing by 1.08 makes up for the larger wholesale baskets. At 3.75 lines an invoice, retail
    // aims at 3.47 and wholesale at 6.94, and 92 and 8 percent of those average 3.75 again.
    const double mean = double(remainingLines) / double(remainingInvoices) *
                        (wholesale ? kWholesaleBasket : 1.0) /
                        (1 + kWholesaleShare * (kWholesaleBasket - 1));
    // The last invoice takes whatever is left. The others draw one plus a geometric number, whose
    // average is the mean above.
    if (remainingInvoices == 1)
        n = remainingLines;
    else
        n = 1 + std::geometric_distribution<int>(1.0 / std::max(1.0, mean))(m_rng);
    // Keeps at least one line back for each invoice still to come: with 10 lines and 4 invoices
    // left, this one may have 7 at most. That works only while lines are no fewer than invoices,
    // which generateDays() sees to at the start. No basket exceeds 60 lines.
    n = std::clamp<std::int64_t>(
        n, 1, std::min<std::int64_t>(60, remainingLines - (remainingInvoices - 1)));
    remainingLines -= n;
    auto inBasket = [&](int item) {
        return std::any_of(inv.lines.begin(), inv.lines.end(),
                           [&](auto& l) { return l.item == item; });
    };
    for (std::int64_t k = 0; k < n; ++k) {
        // The shop sells what is on its shelves: an item out of stock is passed over for
        // another, and the last pieces of one go for what is left of them.
        std::optional<Line> line, partly;
        // The first five tries avoid items already in the basket; after that a repeat is allowed,
        // so a small catalogue can still fill a long invoice. The first item that could only be
        // met in part is kept in case no full one turns up.
        for (int tries = 0; tries < 24 && !line; ++tries) {
            const int item = int(drawPrefix(m_itemCum, m_itemsOpen, m_rng));
            if (tries < 5 && inBasket(item)) continue;
            Line wanted = askFor(item, wholesale, m_rng);
            const double asked = wanted.qty;
            if (!fitToStock(wanted, wholesale)) continue;
            if (wanted.qty == asked)
                line = wanted;
            else if (!partly)
                partly = wanted;
        }
        if (!line) line = partly;
        // Nothing on the shelves at all: sold all the same, as a shop keying in late deliveries does.
        if (!line) line = askFor(int(drawPrefix(m_itemCum, m_itemsOpen, m_rng)), wholesale, m_rng);
        // Taken off at once, so that the next line of the same invoice sees what is left. A line
        // sold without stock can push this below zero, and later deliveries make up for it.
        m_items[line->item].stock -= pieces(*line);
        inv.lines.push_back(*line);
    }
    const Account* customer = inv.account >= 0 ? &m_accounts[inv.account] : nullptr;
    writeDoc(m_sales, inv, [&](data::Statement& st) {
        st.bind("type", Value(wholesale ? codes::kInvoiceWholesale : codes::kInvoiceRetail));
        st.bind("mobile", customer ? Value(customer->mobile) : Value());
    });
    if (inv.pay == codes::kPayOnAccount) oweMore(m_owingCustomers, inv.account, inv.total());

    if (comesBack(m_v.salesInvoices, m_salesSeen, m_salesReturnsLeft)) {
        Doc ret = returnOf(inv, Cashier, 0.6);
        ret.day = std::min(m_lastDay, d + drawFrom(returnDelay, m_rng));
        // A last day that ends before opening time has no hours for a return, so it falls back to
        // the day of the sale.
        if (closesAt(ret.day) <= opensAt(ret.day)) ret.day = d;
        // On the same day the goods come back 5 to 90 minutes after the sale, but before closing;
        // on a later day at any time the shop is open.
        ret.time = ret.day == d ? std::min(closesAt(d) - 1, time + between(300, 5400))
                                : between(opensAt(ret.day), closesAt(ret.day) - 1);
        // As the returns panel writes it: the invoice's date as shown (dd/mm/yyyy), its number.
        const std::string& iso = m_dayText[d - m_firstDay];
        ret.notes = "مردودات فاتورة " + iso.substr(8, 2) + "/" + iso.substr(5, 2) + "/" + iso.substr(0, 4) +
                    std::to_string(inv.id);
        ret.noDoc = std::to_string(inv.id);
        ret.lines = linesBack(inv.lines, false);
        m_pendingSalesReturns.emplace(std::pair{ret.day, ret.time}, std::move(ret));
    }
}

// Ignores the stock, which is the task of fitToStock(). The random source is a parameter so that
// stockTheShop() can try out baskets on one of its own without using up draws from the data's.
Line Generator::askFor(int item, bool wholesale, std::mt19937& rng) const {
    static const Odds<int> retailQty = {{1, 0.55}, {2, 0.25}, {3, 0.10},  {4, 0.04},
                                        {5, 0.02}, {6, 0.02}, {10, 0.01}, {12, 0.01}};
    auto chanceOf = [&](double p) { return std::uniform_real_distribution<double>(0, 1)(rng) < p; };
    auto between = [&](int a, int b) { return std::uniform_int_distribution<int>(a, b)(rng); };
    const Item& it = m_items[item];
    Line line{item, 1, it.priceOne, codes::kUnitPiece};
    // An item with one piece to the box is never sold by the box. Wholesale buys boxes ten times
    // as often as retail.
    if (it.cap > 1 && chanceOf(wholesale ? 0.4 : 0.04)) {
        line.unit = codes::kUnitBox;
        line.price = it.priceBox;
        line.qty = wholesale ? between(1, 6) : (chanceOf(0.8) ? 1 : 2);
    } else if (wholesale) {
        line.price = it.rate;
        // Loose wholesale goods go in multiples of half a box, at least two pieces: a cap of 12
        // gives 6, 12 or 18.
        line.qty = std::max(2, it.cap / 2) * between(1, 3);
    } else {
        line.qty = drawFrom(retailQty, rng);
    }
    return line;
}

// Shortens the line in place and leaves it alone when returning false. salesInvoice() compares the
// quantity before and after to tell a full line from a partial one.
bool Generator::fitToStock(Line& line, bool wholesale) const {
    const Item& it = m_items[line.item];
    const double left = std::floor(it.stock);
    if (left < 1) return false;
    if (pieces(line) <= left) return true;
    // Whole boxes as long as there is one: 3 boxes of 12 asked for with 30 pieces left become 2
    // boxes.
    if (line.unit == codes::kUnitBox && left >= it.cap) {
        line.qty = std::floor(left / it.cap);
        return true;
    }
    // Less than a box is left, so the line turns into loose pieces at the piece price: with 8
    // left, 8 pieces.
    if (line.unit == codes::kUnitBox) {
        line.unit = codes::kUnitPiece;
        line.price = wholesale ? it.rate : it.priceOne;
    }
    line.qty = left;
    return true;
}

// The day's planned lines, times the item's share of the weight in business, times the pieces a
// line takes. 100 lines, a share of 0.02 and 3 pieces make 6 pieces a day. stockTheShop() must
// have filled in the first and the last of these.
double Generator::pace(const Item& it, Day d) const {
    // With nothing in business yet the first item's weight stands in, which keeps the index from
    // running below zero.
    const double open = m_itemCum[std::max<std::size_t>(1, m_itemsOpen) - 1];
    const auto day = std::clamp<std::size_t>(std::size_t(std::max(0, d - m_firstDay)), 0,
                                             m_linesPerDay.size() - 1);
    return m_linesPerDay[day] * it.weight / open * it.piecesPerLine;
}

// Measures how much a line takes out, smooths the planned sales and sets how long a delivery
// should last, in that order, because the opening stock worked out last rests on all three through
// pace().
void Generator::stockTheShop(const std::vector<int>& salesPerDay) {
    // What a line takes out, measured on the baskets salesInvoice makes, apart from the
    // data's own random numbers.
    std::mt19937 trial(m_rng());
    // The quantity askFor() draws depends only on the pieces in a box, so one measurement serves
    // all the items with the same cap.
    std::map<int, double> perCap;
    for (std::size_t i = 0; i < m_items.size(); ++i) {
        Item& it = m_items[i];
        auto [slot, fresh] = perCap.try_emplace(it.cap, 0.0);
        if (fresh) {
            constexpr int kTrials = 400;
            double sum = 0;
            for (int k = 0; k < kTrials; ++k) {
                // The share of lines, not of invoices: with baskets twice as long, 8 percent of
                // the invoices hold 0.16 / 1.08 = 14.8 percent of the lines, which makes 60 of the
                // 400 trials wholesale.
                const bool wholesale = k < kTrials * kWholesaleShare * kWholesaleBasket /
                                               (1 + kWholesaleShare * (kWholesaleBasket - 1));
                sum += pieces(askFor(int(i), wholesale, trial));
            }
            slot->second = sum / kTrials;
        }
        it.piecesPerLine = slot->second;
    }
    // Planned lines a day, over the month ahead of each day.
    const double linesPerInvoice =
        double(std::max(m_v.salesLines, m_v.salesInvoices)) / double(std::max<std::int64_t>(1, m_v.salesInvoices));
    const int days = int(salesPerDay.size());
    m_linesPerDay.assign(days, 0.0);
    for (int i = days - 1; i >= 0; --i) {
        double sum = 0;
        // Near the end of the period fewer than 30 days remain, and the sum is divided by the
        // number actually taken.
        const int to = std::min(days, i + 30);
        for (int k = i; k < to; ++k)
            sum += salesPerDay[k];
        m_linesPerDay[i] = sum / (to - i) * linesPerInvoice;
    }
    // A delivery lasts about as long as the items wait for their next one.
    const double supplyLines = std::max(1.0, double(m_v.supplyInvoices) * 6.0);
    // At about six lines a delivery, 20000 items over 3652 days with 240000 supply lines wait some
    // 304 days each. The small shop comes to 14 days. The limits hold the result between two weeks
    // and a year.
    m_restockDays = std::clamp(double(m_items.size()) * days / supplyLines, 14.0, 365.0);

    // The shelves before the first day: mostly a few weeks' worth, a few nearly bare.
    while (m_itemsOpen < m_items.size() && m_items[m_itemsOpen].since < m_firstDay)
        ++m_itemsOpen;
    // Only items from before the period start with stock; later ones stay at zero until a delivery
    // brings them.
    for (std::size_t i = 0; i < m_itemsOpen; ++i) {
        Item& it = m_items[i];
        // One item in ten has enough for one to four days, which gives the first deliveries
        // something to do.
        const double lasts = chance(0.1) ? uniform(1, 4) : uniform(0.6, 1.4) * m_restockDays;
        // Rounded up to whole boxes: a need of 30 pieces in boxes of 12 becomes 36.
        it.opening = it.cap * std::ceil(pace(it, m_firstDay) * lasts / it.cap);
        it.stock = it.opening;
    }
}

// Makes up one delivery for the items that are running out at one supplier. It adds to the stock,
// and to the shop's debt when bought on account, and may plan a return.
void Generator::supplyInvoice(Day d, int time) {
    Doc inv;
    inv.id = ++m_supply.lastId;
    inv.day = d;
    inv.time = time;
    inv.user = pickUser(Storekeeper, 0.85);
    static const Odds<int> pays = {
        {codes::kPayOnAccount, 0.6}, {codes::kPayCash, 0.3}, {codes::kPayCheque, 0.1}};
    inv.pay = drawFrom(pays, m_rng);
    inv.noDoc = std::to_string(between(1000, 99999));
    // Deliveries come before the shelves empty: the supplier of the selling item that runs
    // out soonest, bringing its items that run out soonest (new items, never stocked, first).
    int first = int(drawPrefix(m_itemCum, m_itemsOpen, m_rng));
    // The best of eight draws by popularity wins, the one with the fewest days of stock. Searching
    // the whole catalogue is avoided, and well-sold items are looked at more often.
    for (int k = 0; k < 7; ++k) {
        const int other = int(drawPrefix(m_itemCum, m_itemsOpen, m_rng));
        if (cover(m_items[other], d) < cover(m_items[first], d)) first = other;
    }
    const int supplier = m_items[first].supplier;
    inv.account = m_suppliers[supplier];
    const auto& list = m_supplierItems[supplier];
    // The list is in ascending order, so the position of m_itemsOpen in it is the number of this
    // supplier's items in business: from 3, 8, 20 with 10 open items, that is 2.
    const std::size_t open =
        std::lower_bound(list.begin(), list.end(), int(m_itemsOpen)) - list.begin();
    const int n = std::min<int>(int(open), 2 + std::geometric_distribution<int>(1.0 / 7.0)(m_rng));
    std::vector<std::pair<double, int>> byCover;
    for (std::size_t k = 0; k < open; ++k)
        if (list[k] != first) byCover.emplace_back(cover(m_items[list[k]], d), list[k]);
    std::sort(byCover.begin(), byCover.end());
    std::vector<int> chosen = {first};
    for (const auto& [days, item] : byCover) {
        // Sorted by days of stock, so the first item that still has half a restocking period ahead
        // of it ends the search; those behind it have more.
        if (int(chosen.size()) >= n || days > m_restockDays / 2) break;
        chosen.push_back(item);
    }
    for (int item : chosen) {
        const Item& it = m_items[item];
        // Enough to last until the item's next delivery, in whole boxes.
        const double need = pace(it, d) * m_restockDays * uniform(0.8, 1.3) - it.stock;
        // One box at the least, even when the shelf already holds more than the need and the
        // difference is negative.
        const double boxes = std::max(1.0, std::ceil(need / it.cap));
        // The quantity is whole boxes counted in pieces, at cost for a piece.
        inv.lines.push_back({item, boxes * it.cap, it.cost, codes::kUnitPiece});
    }
    writeDoc(m_supply, inv, [&](data::Statement& st) { st.bind("doc", Value(inv.noDoc)); });
    // Added before the day's sales begin, as generateDays() takes deliveries first, so the goods
    // can be sold on the day they arrive.
    for (const Line& l : inv.lines)
        m_items[l.item].stock += l.qty;
    if (inv.pay == codes::kPayOnAccount) oweMore(m_owedSuppliers, inv.account, inv.total());

    if (comesBack(m_v.supplyInvoices, m_supplySeen, m_purchaseReturnsLeft)) {
        Doc ret = returnOf(inv, Storekeeper, 0.8);
        ret.day = std::min(m_lastDay, d + between(1, 10));
        // Moves a Friday return on to Saturday, unless the period ends there.
        if (weekday(ret.day) == kFriday && ret.day < m_lastDay) ++ret.day;
        ret.time = between(8 * 3600, 14 * 3600);
        // Keeps a return on the last day from lying after closing time.
        if (ret.day == m_lastDay) ret.time = std::min(ret.time, std::max(0, m_lastDayCloses - 1));
        ret.notes = "مردودات توريد فاتورة رقم " + std::to_string(inv.id);
        ret.noDoc = std::to_string(inv.id); // the supply invoice it returns from
        // Damaged or short-dated pieces go back, not whole deliveries.
        ret.lines = linesBack(inv.lines, true);
        m_pendingPurchaseReturns.emplace(std::pair{ret.day, ret.time}, std::move(ret));
    }
}

// Accepts with a chance of returns left over documents left: for 5 out of 160 the first has 5 /
// 160. Once the two are equal each draw succeeds, so the plan is met exactly, provided the method
// is called once for each planned document.
bool Generator::comesBack(std::int64_t planned, std::int64_t& seen, int& left) {
    const std::int64_t unseen = planned - seen++;
    if (left <= 0 || uniform(0, 1) * double(unseen) >= left) return false;
    --left;
    return true;
}

// Keeping the payment method lets flushReturns() lower the debt for a sale or purchase on account.
// Day, time, notes and lines are left to the caller.
Doc Generator::returnOf(const Doc& doc, int role, double share) {
    Doc ret;
    ret.pay = doc.pay;
    ret.account = doc.account;
    ret.user = pickUser(role, share);
    return ret;
}

// Works on a shuffled copy, so the invoice keeps its own order. Quantities run from one up to the
// line's own, in its own unit; atMostABox limits that further, so a delivery line of 60 pieces
// with a cap of 12 sends back 1 to 12.
std::vector<Line> Generator::linesBack(const std::vector<Line>& lines, bool atMostABox) {
    std::vector<Line> back = lines;
    std::shuffle(back.begin(), back.end(), m_rng);
    // One line in seven cases out of ten, else two, but no more than the invoice has.
    back.resize(std::min<std::size_t>(back.size(), chance(0.7) ? 1 : 2));
    for (Line& l : back)
        l.qty = between(1, atMostABox ? std::min(int(l.qty), m_items[l.item].cap) : int(l.qty));
    return back;
}

// Writes the waiting returns that are due by the given day and only then moves stock and debt, so
// a return does not affect sales made before it.
void Generator::flushReturns(Day upTo) {
    auto flush = [&](std::multimap<std::pair<Day, int>, Doc>& pending, DocTables& t) {
        // Both directions share this code: returned sales add to the stock, returns to a supplier
        // take from it.
        const bool toSupplier = &t == &m_purchaseReturns;
        while (!pending.empty() && pending.begin()->first.first <= upTo) {
            Doc doc = std::move(pending.begin()->second);
            pending.erase(pending.begin());
            // Numbered on leaving the queue rather than on entering it, so the ids follow day and
            // time.
            doc.id = ++t.lastId;
            // Only what is still on the shelf goes back to a supplier.
            if (toSupplier)
                for (Line& l : doc.lines)
                    l.qty = std::max(1.0, std::min(l.qty, std::floor(m_items[l.item].stock)));
            writeDoc(t, doc, [&](data::Statement& st) {
                st.bind("doc", doc.noDoc.empty() ? Value() : Value(doc.noDoc));
            });
            for (const Line& l : doc.lines)
                m_items[l.item].stock += toSupplier ? -pieces(l) : pieces(l);
            // A document on account always has an account, so the index is valid here. The account
            // may stay in the debtors' list with nothing owed until pickDebtor() meets it.
            if (doc.pay == codes::kPayOnAccount) m_accounts[doc.account].owed -= doc.total();
        }
    };
    flush(m_pendingSalesReturns, m_salesReturns);
    flush(m_pendingPurchaseReturns, m_purchaseReturns);
}

// Draws evenly among the listed accounts and returns an index into m_accounts, or -1 if nobody
// owes. Each settled account it meets is removed, so the loop comes to an end.
int Generator::pickDebtor(Debtors& debtors) {
    while (!debtors.list.empty()) {
        const std::size_t k =
            std::uniform_int_distribution<std::size_t>(0, debtors.list.size() - 1)(m_rng);
        const int a = debtors.list[k];
        if (m_accounts[a].owed >= 1) return a;
        // Overwriting with the last entry removes it without moving the others. The flag is
        // cleared as well, so that oweMore() can list the account again.
        debtors.list[k] = debtors.list.back();
        debtors.list.pop_back();
        debtors.listed[a] = 0;
    }
    return -1;
}

// owed can be negative after a payment in advance, and a new debt uses that up first: -100 and an
// invoice of 150 leave 50, which puts the account on the list, while an invoice of 80 does not.
// Amounts under 1 count as settled, as in pickDebtor().
void Generator::oweMore(Debtors& debtors, int account, double amount) {
    m_accounts[account].owed += amount;
    if (m_accounts[account].owed >= 1 && !debtors.listed[account]) {
        debtors.listed[account] = 1;
        debtors.list.push_back(account);
    }
}

// One routine for money in both directions; `how` holds what differs. `fallback` is the account
// that pays in advance, or -1 for none.
void Generator::settle(Day d, Debtors& debtors, int fallback, const Settling& how) {
    // Someone who owes pays all or part of it; when nobody owes, a regular pays in advance.
    int who = pickDebtor(debtors);
    std::string notes;
    double value;
    if (who >= 0) {
        const double owed = m_accounts[who].owed;
        // Small debts are always cleared in full, and about a third of the larger ones.
        if (owed < how.wholeBelow || chance(0.35)) {
            value = owed;
            notes = how.whole;
        } else {
            // Between 20 and 90 percent in steps of 5: half of 300 is paid as 150.
            value = std::max(5.0, roundTo(owed * uniform(0.2, 0.9), 5));
            notes = how.part;
        }
    } else {
        who = fallback;
        // Without anyone to pay no voucher is written, so the number of receipts can stay below
        // the plan.
        if (who < 0) return;
        value = roundTo(uniform(how.advanceFrom, how.advanceTo), 10);
        notes = how.advance;
    }
    // After a payment in advance this is negative, a credit that later invoices use up.
    m_accounts[who].owed -= value;
    writeVoucher(how.receipt ? *m_receipt : *m_payment, how.receipt ? ++m_receipts : ++m_payments,
                 m_accounts[who], value, notes, d, drawFrom(*how.pays, m_rng),
                 pickUser(Accountant, 0.8));
}

void Generator::receipt(Day d) {
    static const Odds<int> pays = {{codes::kPayCash, 0.6},
                                   {codes::kPayCheque, 0.1},
                                   {codes::kPayEPay, 0.15},
                                   {codes::kPayMobiCash, 0.1},
                                   {codes::kPayOther, 0.05}};
    static const Settling how{
        true, &pays, 50, 50, 500, "تسديد رصيد الحساب", "دفعة من الحساب", "دفعة مقدمة"};
    // The fallback customer is drawn even when a debtor is found, so the call takes part in the
    // sequence of random draws either way.
    settle(d, m_owingCustomers, pickCustomer(false), how);
}

void Generator::supplierPayment(Day d) {
    static const Odds<int> pays = {
        {codes::kPayCash, 0.4}, {codes::kPayCheque, 0.45}, {codes::kPayEPay, 0.15}};
    static const Settling how{false,
                              &pays,
                              200,
                              500,
                              3000,
                              "تسديد رصيد المورد",
                              "دفعة من حساب التوريدات",
                              "دفعة مقدمة للمورد"};
    // The fallback is the supplier of an item drawn by popularity, so advances tend to go to those
    // whose goods sell.
    settle(d, m_owedSuppliers,
           m_suppliers[m_items[drawPrefix(m_itemCum, m_itemsOpen, m_rng)].supplier], how);
}

// Picks an expense account by weight and an amount in the range of its kind. No debt is involved,
// and the vouchers share the table and the numbering of the supplier payments.
void Generator::expensePayment(Day d) {
    const std::size_t k = drawPrefix(m_expenseCum, m_expenseCum.size(), m_rng);
    const Account& a = m_accounts[m_expenses[k]];
    const auto& kind = demo::expenseKinds()[a.expenseKind];
    const double raw = uniform(kind.minAmount, kind.maxAmount);
    // Amounts of 100 and more are rounded to 5, smaller ones to a quarter.
    const double value = raw >= 100 ? roundTo(raw, 5) : roundTo(raw, 0.25);
    static const Odds<int> pays = {
        {codes::kPayCash, 0.7}, {codes::kPayCheque, 0.2}, {codes::kPayEPay, 0.1}};
    const std::string& day = m_dayText[d - m_firstDay];
    writeVoucher(*m_payment, ++m_payments, a, value, a.name + " - " + day.substr(0, 7), d,
                 drawFrom(pays, m_rng), pickUser(Accountant, 0.8));
}

// Spreads the planned documents over the days and then plays the days in order. Within a day
// deliveries come first, then sales, returns and payments, so that goods are there to be sold and
// debts are there to be settled.
void Generator::generateDays() {
    const int days = m_lastDay - m_firstDay + 1;
    std::vector<double> sales(days), supply(days), receipts(days), payments(days);
    for (int i = 0; i < days; ++i) {
        const Day d = m_firstDay + i;
        // Runs from 0 on the first day to 1 on the last, which takes the growth factor from 0.55
        // to 1.45. A single day counts as the last, since the division would have a zero divisor.
        const double t = days > 1 ? double(i) / (days - 1) : 1.0;
        // The shop grows over the years; Thursday and Saturday are busy, Friday opens late.
        const double base = (0.55 + 0.9 * t) * kSeason[monthOf(d) - 1] * uniform(0.85, 1.15);
        const unsigned wd = weekday(d);
        const double dayFactor = wd == kThursday ? 1.2 : wd == kSaturday ? 1.15 : 1.0;
        const auto hours = salesByHour(d);
        // The sum of the hours covers shortened days: a full day adds up to 12.0 and a Friday from
        // 16:00 to 6.5, so no separate factor is needed for it.
        sales[i] = base * dayFactor * std::accumulate(hours.begin(), hours.end(), 0.0);
        supply[i] = wd == kFriday ? 0 : base;
        receipts[i] = base * (wd == kFriday ? 0.3 : 1.0);
        payments[i] = wd == kFriday ? 0 : base;
    }
    // Deliveries and payments need an open office: none on the last day after hours.
    if (m_lastDayCloses < kOpens) supply.back() = payments.back() = receipts.back() = 0;
    // The daily weights are only relative; allocate() turns them into whole numbers that add up to
    // the plan.
    const auto salesPerDay = allocate(m_v.salesInvoices, sales);
    const auto supplyPerDay = allocate(m_v.supplyInvoices, supply);
    const auto receiptsPerDay = allocate(m_v.receipts, receipts);
    const auto supplierPaymentsPerDay = allocate(m_v.supplierPayments, payments);
    const auto expensePaymentsPerDay = allocate(m_v.expensePayments, payments);

    // Needs the daily sales, and must come before the first document, which already reads stock
    // and pace.
    stockTheShop(salesPerDay);
    m_salesReturnsLeft = m_v.salesReturns;
    m_purchaseReturnsLeft = m_v.purchaseReturns;
    // At least one line for each invoice, which the limits in salesInvoice() depend on.
    std::int64_t remainingLines = std::max(m_v.salesLines, m_v.salesInvoices);
    std::int64_t remainingInvoices = m_v.salesInvoices;
    for (int i = 0; i < days; ++i) {
        const Day d = m_firstDay + i;
        // Admits the items that start on this day. Stopping at the first later one is right only
        // because the vector is sorted by starting day.
        while (m_itemsOpen < m_items.size() && m_items[m_itemsOpen].since <= d)
            ++m_itemsOpen;
        while (m_customersOpen < m_customers.size() &&
               m_accounts[m_customers[m_customersOpen]].since <= d)
            ++m_customersOpen;
        // If no item has started yet the first is admitted early, since the draws need at least
        // one to choose from.
        if (m_itemsOpen == 0) m_itemsOpen = std::min<std::size_t>(1, m_items.size());

        std::vector<int> supplyTimes;
        for (int k = 0; k < supplyPerDay[i]; ++k)
            supplyTimes.push_back(between(8 * 3600, 14 * 3600));
        // Sorted so that supply invoices are numbered in the order of the clock.
        std::sort(supplyTimes.begin(), supplyTimes.end());
        if (d == m_lastDay)
            for (int& t : supplyTimes)
                t = std::min(t, std::max(0, m_lastDayCloses - 1));
        for (int t : supplyTimes)
            supplyInvoice(d, t);

        // The count is passed before it goes down, so it includes the invoice being made; the last
        // one sees 1 and takes the lines that are left.
        for (int t : dailyTimes(d, salesPerDay[i]))
            salesInvoice(d, t, remainingLines, remainingInvoices--);
        // After the day's sales, so that goods brought back on the day of purchase are written on
        // that day, and before the receipts, so that a returned debt is no longer collected.
        flushReturns(d);
        for (int k = 0; k < receiptsPerDay[i]; ++k)
            receipt(d);
        for (int k = 0; k < supplierPaymentsPerDay[i]; ++k)
            supplierPayment(d);
        for (int k = 0; k < expensePaymentsPerDay[i]; ++k)
            expensePayment(d);
    }
}

// Sets the order of the whole run. Users come first because the documents carry their ids,
// accounts and items exist in memory before the days are played, and finish() closes the bulk load
// before the summary is built.
DemoSummary Generator::run() {
    settlePeriod();
    if (m_v.items < 1 || m_v.customers < 1 || m_v.suppliers < 1 || m_v.expenseAccounts < 1)
        throw std::invalid_argument(
            "a demo shop needs items, customers, suppliers and expense accounts");
    // makeAccounts() takes one expense kind for each account by index, so a larger plan would read
    // past the list.
    if (std::size_t(m_v.expenseAccounts) > demo::expenseKinds().size())
        throw std::length_error("the demo knows " + std::to_string(demo::expenseKinds().size()) +
                                " expense accounts");
    DemoSummary s;
    addUsers(s);
    makeAccounts();
    makeItems();
    // Only scales the progress display: 9.3 rows for a supply invoice are the header and some
    // eight lines, 2.3 for a return the header and an average of 1.3 lines.
    m_rowsExpected =
        std::max(1LL, static_cast<long long>(
                          m_v.items * 1.2 + double(m_accounts.size()) +
                          double(m_v.salesInvoices + m_v.salesLines) + m_v.supplyInvoices * 9.3 +
                          (m_v.salesReturns + m_v.purchaseReturns) * 2.3 + m_v.receipts +
                          m_v.supplierPayments + m_v.expensePayments));

    // Names the tables that get rows in bulk, whose plain indexes are dropped until finish().
    m_bulk = std::make_unique<DemoBulkLoad>(
        m_conn, std::vector<std::string>{"STUDENT", "ITEMS", "barcode", "Looksys", "d_z",
                                         "Looksys1", "d_z1", "Looksys2", "d_z2", "Looksys3", "d_z3",
                                         "in_money", "out_money"});
    prepare();
    writeReference();
    writeAccounts();
    writeChartAndJournal();
    generateDays();
    flushReturns(m_lastDay);
    writeItems();
    if (m_ui) {
        m_ui->progress(kCaption, m_rowsExpected, m_rowsExpected);
        m_ui->progress(kCaption, 0, 0);
    }
    // Until this has run, the indexes are absent and the file has neither journal nor syncs.
    m_bulk->finish(m_ui);

    s.items = std::int64_t(m_items.size());
    s.accounts = std::int64_t(m_accounts.size());
    // Counted while writing rather than copied from the plan, since fewer documents may have been
    // made.
    s.salesInvoices = m_sales.headers;
    s.salesLines = m_sales.lineRows;
    s.supplyInvoices = m_supply.headers;
    s.returns = m_salesReturns.headers + m_purchaseReturns.headers;
    s.receipts = m_receipts;
    s.payments = m_payments;
    return s;
}

} // namespace

DemoSummary createDemoDatabase(const std::string& path, const std::string& key, DemoScale scale,
                               Interaction* ui, unsigned seed) {
    return createDemoDatabase(path, key, demoVolumes(scale), ui, seed);
}

// The administrator's password is made here, because the user is created with the empty database,
// before the generator starts. A failure at any point is passed on to the caller.
DemoSummary createDemoDatabase(const std::string& path, const std::string& key,
                               const DemoVolumes& volumes, Interaction* ui, unsigned seed) {
    const std::string adminPassword = freshPassword();
    DemoSummary s;
    // Built under a temporary name and put in place only when complete: a failed or killed
    // run leaves no half-made shop (it is written without a journal).
    try {
        shell::buildDatabaseFile(path, [&](const std::string& temp) {
            // Connection and generator live only inside this function. The generator is destroyed
            // first, while its connection still exists, and both are gone when the builder gets
            // control back.
            auto conn = data::SqlCipherConnection::create(temp, key);
            shell::fillNewDatabase(*conn, "admin", adminPassword);
            Generator g(*conn, volumes, seed, ui);
            s = g.run();
        });
    } catch (...) {
        // Sends the same closing report of 0 out of 0 that run() sends at its end.
        if (ui) ui->progress(kCaption, 0, 0);
        throw;
    }
    // Added only now, because the result of run() replaces the whole summary; the administrator
    // goes to the front of the list.
    s.users.insert(s.users.begin(), {"admin", adminPassword, "administrator"});
    return s;
}

} // namespace zumraqa::demo
