// Held carts: numbering with reuse of freed numbers, the stored cart, listing, resuming once.
#include <gtest/gtest.h>

#include "sales_fixture.hpp"

namespace kel::test {
namespace {

class Hold : public SalesDB {};

TEST_F(Hold, NumbersAreGreatestPlusOneSoFreedTopNumbersComeBack) {
    // Each step parks (empty) or resumes (a number); `want` is the number parked by that step.
    struct Step {
        std::string resume;
        std::string want;
    };
    const Step steps[] = {
        {"", "HOLD-001"}, {"", "HOLD-002"}, {"HOLD-002", ""}, {"", "HOLD-002"},  // the freed top number again
        {"", "HOLD-003"}, {"HOLD-001", ""}, {"", "HOLD-004"},                    // a freed lower number stays free
        {"HOLD-002", ""}, {"HOLD-003", ""}, {"HOLD-004", ""}, {"", "HOLD-001"},  // empty table starts over
    };
    for (size_t i = 0; i < std::size(steps); ++i) {
        SCOPED_TRACE("step " + std::to_string(i));
        const auto& s = steps[i];
        if (!s.resume.empty()) {
            auto r = ResumeTransaction(*store, s.resume);
            ASSERT_TRUE(r) << r.error().msg;
            ASSERT_TRUE(r->has_value());
            EXPECT_EQ((*r)->ID, s.resume);
            continue;
        }
        auto no = HoldTransaction(*store, cart({line("001234", 1)}));
        ASSERT_TRUE(no) << no.error().msg;
        EXPECT_EQ(*no, s.want);
    }

    // Past three digits the numbers compare as numbers (text order would put HOLD-999 on top).
    exec("DELETE FROM hold");
    for (const char* id : {"HOLD-999", "HOLD-1000"})
        exec("INSERT INTO hold (id, waktu, kasir, shift, payload) VALUES (?, '2024-05-01 10:00:00', 'Sari', 'Pagi', '{}')",
             {id});
    auto no = HoldTransaction(*store, cart({line("001234", 1)}));
    ASSERT_TRUE(no) << no.error().msg;
    EXPECT_EQ(*no, "HOLD-1001");
}

TEST_F(Hold, ParkedCartIsKeptExactlyAndListedOldestFirst) {
    Transaction member = cart({line("001235", 2, 4000), line("001236", 1, 3500)});
    member.Items[0].Disc = 500;
    member.Items[0].Total = 7500;
    member.PelangganID = pelangganId("PL-0001");
    member.PelangganNama = "Pelanggan Satu";
    member.PelangganDisk = 5;
    member.PoinMasuk = 11;
    member.PoinKeluar = 3;
    member.Diskon = 500;
    member.PPN = 1232;
    member.Metode = "QRIS";
    member.Kasir = "Budi";
    member.Shift = "Siang";
    Transaction walkIn = cart({line("001237", 1, 15000)});

    {
        ClockGuard clock(2024, 5, 1, 9, 30, 0);
        auto a = HoldTransaction(*store, member);
        ASSERT_TRUE(a) << a.error().msg;
    }
    {
        ClockGuard clock(2024, 5, 1, 9, 0, 0);  // parked later, but with an earlier time
        auto b = HoldTransaction(*store, walkIn);
        ASSERT_TRUE(b) << b.error().msg;
    }

    auto held = HeldTransactions(*store);
    ASSERT_TRUE(held) << held.error().msg;
    ASSERT_EQ(held->size(), 2u);
    EXPECT_EQ((*held)[0].ID, "HOLD-002") << "oldest parking time first";
    EXPECT_EQ((*held)[0].Waktu, "2024-05-01 09:00:00");
    EXPECT_EQ((*held)[1].ID, "HOLD-001");
    EXPECT_EQ((*held)[1].Waktu, "2024-05-01 09:30:00");
    EXPECT_EQ((*held)[1].Tanggal, "2024-05-01");

    // Everything but the number and the parking time comes back as it was sent.
    Transaction want = member;
    want.ID = "HOLD-001";
    want.Waktu = "2024-05-01 09:30:00";
    want.Tanggal = "2024-05-01";
    EXPECT_EQ(toJSON((*held)[1]).dump(), toJSON(want).dump());

    auto stored = pool().queryRow("SELECT kasir, shift, payload FROM hold WHERE id = 'HOLD-001'");
    ASSERT_TRUE(stored && *stored);
    EXPECT_EQ((*stored)->str(0), "Budi");
    EXPECT_EQ((*stored)->str(1), "Siang");
    const json payload = json::parse((*stored)->str(2));
    EXPECT_EQ(payload["pelangganId"], *member.PelangganID);
    EXPECT_EQ(payload["items"][0]["disc"], 500);
    auto walkInPayload = pool().queryRow("SELECT payload FROM hold WHERE id = 'HOLD-002'");
    ASSERT_TRUE(walkInPayload && *walkInPayload);
    EXPECT_FALSE(json::parse((*walkInPayload)->str(0)).contains("pelangganId"))
        << "a walk-in cart carries no customer id at all";
}

TEST_F(Hold, ResumeTakesTheCartOnceAndUnreadableCartsAreNotLost) {
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(HoldTransaction(*store, cart({line("001238", i + 1)})));

    auto r = ResumeTransaction(*store, "HOLD-003");
    ASSERT_TRUE(r) << r.error().msg;
    ASSERT_TRUE(r->has_value());
    EXPECT_EQ((*r)->ID, "HOLD-003");
    ASSERT_EQ((*r)->Items.size(), 1u);
    EXPECT_EQ((*r)->Items[0].Qty, 3);

    auto again = ResumeTransaction(*store, "HOLD-003");
    ASSERT_TRUE(again) << again.error().msg;
    EXPECT_FALSE(again->has_value()) << "a cart already taken gives nothing, not an error";
    auto unknown = ResumeTransaction(*store, "HOLD-777");
    ASSERT_TRUE(unknown);
    EXPECT_FALSE(unknown->has_value());

    auto held = HeldTransactions(*store);
    ASSERT_TRUE(held);
    ASSERT_EQ(held->size(), 2u);
    EXPECT_EQ((*held)[0].ID, "HOLD-001");
    EXPECT_EQ((*held)[1].ID, "HOLD-002");

    // A payload that is valid JSON but not a cart: left out of the list, and resuming it fails
    // without deleting it.
    exec("INSERT INTO hold (id, waktu, kasir, shift, payload) VALUES "
         "('HOLD-050', '2024-05-01 10:00:00', 'Sari', 'Pagi', '{\"items\": \"rusak\"}')");
    held = HeldTransactions(*store);
    ASSERT_TRUE(held);
    EXPECT_EQ(held->size(), 2u);
    auto bad = ResumeTransaction(*store, "HOLD-050");
    ASSERT_FALSE(bad);
    EXPECT_NE(bad.error().msg.find("items"), std::string::npos) << bad.error().msg;
    EXPECT_EQ(count("SELECT COUNT(*) FROM hold WHERE id = 'HOLD-050'"), 1);
}

}  // namespace
}  // namespace kel::test
