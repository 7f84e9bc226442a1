// The package driven in-process through a kapril_host of the test's own: an
// allocator that can be made to fail, and a variable pool over a map. It
// checks what Regina cannot show: that argument storage is never written,
// that every fetched value is released, and that a call which cannot get
// its result storage fails with 40 and changes nothing.
#include "kapril_internal.h"
#include "velmoran.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

// The host functions carry no context pointer, so the fake is one object
// that the current test owns.
struct FakeInterpreter {
    // Affects fake_allocate alone; fetched values are still handed out.
    bool allocation_fails = false;
    // The answer to each set request. With any value other than RXSHV_OK the variables keep their
    // old contents.
    APIRET set_result = RXSHV_OK;
    std::map<std::string, std::string> variables;
    std::set<void *> live; // storage handed out and not yet released
    // Counts set requests, refused ones included, so a test can tell that no write was even tried.
    int sets = 0;
};
// Valid from SetUp to TearDown and null otherwise, so the host functions below work only inside a
// HostSeam test.
FakeInterpreter *fake = nullptr;

// malloc(0) may return null, which would look like a failure, so at least one byte is requested.
// Each pointer is recorded in live until fake_release removes it.
void *tracked_malloc(std::size_t size) {
    void *p = std::malloc(size == 0 ? 1 : size);
    fake->live.insert(p);
    return p;
}

// Result storage; fetched values come from tracked_malloc directly, so that
// a failing allocator does not stop fetches.
PVOID fake_allocate(ULONG size) {
    return fake->allocation_fails ? nullptr : tracked_malloc(size);
}

APIRET fake_release(PVOID p) {
    // erase returns 0 for a pointer that is not in live, which catches both a second release and
    // an attempt to release the caller's own return buffer.
    EXPECT_EQ(fake->live.erase(p), 1u) << "released storage it was not given";
    std::free(p);
    return 0;
}

// Answers a linked chain of requests. Each block gets its own code in shvret, and the return value
// is the OR of them all, so one failing request shows in the total.
APIRET fake_variable_pool(PSHVBLOCK chain) {
    APIRET all = 0;
    for (SHVBLOCK *r = chain; r != nullptr; r = r->shvnext) {
        const std::string name(r->shvname.strptr, r->shvname.strlength);
        EXPECT_EQ(r->shvnamelen, r->shvname.strlength);
        // Stands in for an interpreter's check of names: any name with a space is refused, which
        // the "NOT A NAME" case relies on.
        if (name.find(' ') != std::string::npos) {
            r->shvret = RXSHV_BADN;
        } else if (r->shvcode == RXSHV_FETCH) {
            auto it = fake->variables.find(name);
            if (it == fake->variables.end()) {
                r->shvret = RXSHV_NEWV;
            } else {
                // A null strptr asks the pool to allocate the value. The storage then belongs to
                // the caller, who must give it back through the host's release function.
                EXPECT_EQ(r->shvvalue.strptr, nullptr);
                void *p = tracked_malloc(it->second.size());
                std::memcpy(p, it->second.data(), it->second.size());
                r->shvvalue.strptr = static_cast<char *>(p);
                r->shvvalue.strlength = it->second.size();
                r->shvvaluelen = it->second.size();
            }
        } else if (r->shvcode == RXSHV_SET) {
            // Counted before the outcome is decided, so that refused writes show up too.
            ++fake->sets;
            r->shvret = static_cast<UCHAR>(fake->set_result);
            if (fake->set_result == RXSHV_OK)
                fake->variables[name].assign(r->shvvalue.strptr,
                                             r->shvvalue.strlength);
        }
        all |= r->shvret;
    }
    return all;
}

APIRET fake_register(PCSZ, PCSZ, PCSZ) { return 0; }
APIRET fake_deregister(PCSZ) { return 0; }

// The initialisers are positional and must follow the member order of kapril_host.
const kapril_host fake_host = {fake_allocate, fake_release, fake_variable_pool,
                               fake_register, fake_deregister};

// 13 characters, so the package has to extend it to the 32 bytes the cipher takes.
const std::string kKey = "host seam key";
const std::string kIv = "12345678";

// googletest builds a new fixture for each test, so variables, counters and live storage start
// fresh and tests cannot affect one another.
class HostSeam : public ::testing::Test {
  protected:
    void SetUp() override { fake = &interpreter; }
    void TearDown() override {
        // A grown result that a test has finished reading is still in live at this point and is
        // freed here, so tests need not release it themselves.
        for (void *p : interpreter.live)
            std::free(p);
        fake = nullptr;
    }

    // Runs a function on copies of the arguments with a return buffer of
    // `capacity` bytes, as an interpreter would.
    APIRET call(kapril_function *function, std::vector<std::string> args,
                ULONG capacity = 256) {
        arguments = args;
        std::vector<RXSTRING> argv;
        // The loop variable is a reference so that argv points into the strings of the arguments
        // member. These are compared with args after the call to show that nothing wrote to them.
        for (std::string &a : arguments)
            argv.push_back({a.size(), a.data()});
        // The 0xAA fill makes any write to the return buffer visible and keeps tests from passing
        // on storage that happened to be zero.
        buffer.assign(capacity, '\xAA');
        result = {capacity, buffer.data()};
        const APIRET rc =
            function(&fake_host, ULONG(argv.size()), argv.data(), &result);
        EXPECT_EQ(arguments, args) << "an argument was written";
        return rc;
    }

    std::string result_bytes() const {
        return std::string(result.strptr, result.strlength);
    }
    // Three things must hold: the result still points at the caller's buffer, its length is still
    // the capacity, and the fill pattern is intact.
    bool result_untouched() const {
        return result.strptr == buffer.data() &&
               result.strlength == buffer.size() &&
               buffer == std::string(buffer.size(), '\xAA');
    }
    // Storage still held, apart from a grown result.
    std::size_t leaked() const {
        std::size_t n = interpreter.live.size();
        // A grown result rightly belongs to the caller, so it is not counted: with that one block
        // live the answer is 0, with a forgotten fetched value beside it 1.
        if (result.strptr != buffer.data() &&
            interpreter.live.count(result.strptr))
            --n;
        return n;
    }

    FakeInterpreter interpreter;
    std::vector<std::string> arguments;
    std::string buffer;
    RXSTRING result{};
};

// The key as the cipher should see it: 13 characters followed by 19 zero bytes.
std::string key_block() {
    std::string k = kKey;
    k.resize(32, '\0');
    return k;
}

TEST_F(HostSeam, CbcGrowsItsResultAndLeavesTheVectorAlone) {
    const std::string data(300, 'd');
    ASSERT_EQ(call(kapril_cbcencrypt, {data, kKey, kIv}), 0u);
    ASSERT_NE(result.strptr, buffer.data());
    // 300 bytes round up to 38 blocks, which is 304 bytes and more than the 256-byte return buffer
    // holds.
    ASSERT_EQ(result.strlength, 304u);

    std::string want = data, iv = kIv;
    want.resize(304, '\0');
    // The expected value is computed in place on zero-padded data with the unpadded length 300. iv
    // is a copy because the function takes a writable vector.
    GOST_cbcencrypt(want.data(), want.data(), 300, iv.data(),
                    key_block().data());
    EXPECT_EQ(result_bytes(), want);
}

TEST_F(HostSeam, HashFinalLeavesTheContextArgumentAlone) {
    ASSERT_EQ(call(kapril_hashupdate, {"abc"}), 0u);
    // Copied out because the next call reassigns buffer and result. The check that the context
    // stays unchanged is made inside call.
    const std::string context = result_bytes();
    ASSERT_EQ(call(kapril_hashfinal, {context}), 0u);
    EXPECT_EQ(result.strlength, 32u);
}

TEST_F(HostSeam, HashUpdateStartsFromZeroWhateverTheBufferHeld) {
    ASSERT_EQ(call(kapril_hashupdate, {"abc"}), 0u);
    GOST_hashcontext want;
    // The comparison covers the raw bytes of the structure, so all of them need a defined value
    // first. The package must do the same over a buffer filled with 0xAA.
    std::memset(&want, 0, sizeof want);
    GOST_hashupdate("abc", 3, &want);
    EXPECT_EQ(result_bytes(),
              std::string(reinterpret_cast<const char *>(&want), sizeof want));
}

TEST_F(HostSeam, FailedAllocationIsAnErrorThatChangesNothing) {
    interpreter.allocation_fails = true;
    interpreter.variables = {{"IV", kIv}, {"OFS", "0"}};
    const std::string data(300, 'd');
    struct Case {
        kapril_function *function;
        std::vector<std::string> args;
        // Chosen below the size of the result so that each call needs the failing allocator, for
        // example 300 bytes of data against 256 or a 32-byte digest against 16.
        ULONG capacity;
    } cases[] = {
        {kapril_cbcencrypt, {data, kKey, kIv}, 256},
        {kapril_cbcdecrypt, {data.substr(0, 296), kKey, kIv}, 256},
        {kapril_cfbencrypt, {data, kKey, "IV", "OFS"}, 256},
        {kapril_ofbdecrypt, {data, kKey, "IV", "OFS"}, 256},
        // Buffers smaller than an interpreter would give: every result
        // goes through the same growth.
        {kapril_blockencrypt, {"block", kKey}, 4},
        {kapril_mac, {data, kKey}, 4},
        {kapril_hashupdate, {"abc"}, 100},
        {kapril_hashfinal, {std::string(132, '\0')}, 16},
        {kapril_hashcontinue, {"abc", std::string(132, '\0')}, 100},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(call(c.function, c.args, c.capacity), 40u)
            << c.args[0].size();
        EXPECT_TRUE(result_untouched());
        // The registers must not be written back before the result storage is secured, or a failed
        // call would leave the script's IV advanced.
        EXPECT_EQ(interpreter.sets, 0);
        EXPECT_EQ(leaked(), 0u);
    }
    EXPECT_EQ(interpreter.variables["IV"], kIv);
    EXPECT_EQ(interpreter.variables["OFS"], "0");
}

// An IV longer than 8 bytes and an offset with trailing text such as 3abc are accepted, while a
// 7-byte IV, the offsets 8 and -1, a variable without a value and a bad name give 40. The values
// fetched on the way must be released in either case.
TEST_F(HostSeam, EveryFetchedValueIsReleased) {
    struct Case {
        std::string iv, offset; // "-" for a variable without a value
        std::string register_name;
        APIRET rc;
    } cases[] = {
        {kIv, "0", "IV", 0},        {kIv + "xy", "3abc", "IV", 0},
        {"1234567", "0", "IV", 40}, {kIv, "8", "IV", 40},
        {kIv, "-1", "IV", 40},      {"-", "0", "IV", 40},
        {kIv, "-", "IV", 40},       {kIv, "0", "NOT A NAME", 40},
    };
    for (const Case &c : cases) {
        // Calls that succeed write the register and offset back, so each case starts from
        // variables of its own.
        interpreter.variables.clear();
        if (c.iv != "-")
            interpreter.variables["IV"] = c.iv;
        if (c.offset != "-")
            interpreter.variables["OFS"] = c.offset;
        const auto before = interpreter.variables;
        // Compared as a difference, since earlier successful cases have already raised the
        // counter.
        const int sets = interpreter.sets;
        EXPECT_EQ(
            call(kapril_cfbdecrypt, {"data", kKey, c.register_name, "OFS"}),
            c.rc)
            << c.iv << " " << c.offset;
        EXPECT_EQ(leaked(), 0u) << c.iv << " " << c.offset;
        if (c.rc != 0) {
            EXPECT_EQ(interpreter.variables, before);
            EXPECT_EQ(interpreter.sets, sets);
        }
    }
}

TEST_F(HostSeam, FailedWriteBackIsReportedAndDropsTheGrownResult) {
    interpreter.variables = {{"IV", kIv}, {"OFS", "0"}};
    // Fetches still work and the result has already grown when the write-back is refused, so the
    // call has to undo its allocation and hand back the caller's own buffer.
    interpreter.set_result = RXSHV_MEMFL;
    EXPECT_EQ(
        call(kapril_ofbencrypt, {std::string(300, 'd'), kKey, "IV", "OFS"}),
        40u);
    EXPECT_TRUE(result_untouched());
    // Stricter than leaked(), which would overlook a grown result still attached to the call.
    EXPECT_TRUE(interpreter.live.empty());
}

TEST_F(HostSeam, NoVariablePoolMeansNoCall) {
    kapril_host no_pool = fake_host;
    // A lambda without captures converts to the plain function pointer the structure holds. The
    // other entries remain those of fake_host.
    no_pool.variable_pool = [](PSHVBLOCK) -> APIRET { return RXSHV_NOAVL; };
    buffer.assign(256, '\xAA');
    result = {256, buffer.data()};
    std::string data = "data", key = kKey, iv = "IV", ofs = "OFS";
    RXSTRING argv[] = {{data.size(), data.data()},
                       {key.size(), key.data()},
                       {iv.size(), iv.data()},
                       {ofs.size(), ofs.data()}};
    // The arguments are built by hand because call passes fake_host. With no pool the IV and
    // offset cannot be fetched, so the function must fail before it writes anything.
    EXPECT_EQ(kapril_cfbencrypt(&no_pool, 4, argv, &result), 40u);
    EXPECT_TRUE(result_untouched());
}

} // namespace
