// The REXX package's cipher functions on many threads at once, in-process
// through a kapril_host of the test's own: each thread has its own key,
// data, return strings and stream variables, and must get what a single
// thread gets. The package keeps no data between calls; this shows it.
#include <gtest/gtest.h>

#include <barrier>
#include <cstdlib>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "kapril_internal.h"

namespace {

// Each thread's REXX variables.
thread_local std::map<std::string, std::string> *variables = nullptr;

PVOID allocate(ULONG size) { return std::malloc(size == 0 ? 1 : size); }

APIRET release(PVOID p) {
    std::free(p);
    return 0;
}

APIRET variable_pool(PSHVBLOCK chain) {
    APIRET all = 0;
    for (SHVBLOCK *r = chain; r != nullptr; r = r->shvnext) {
        const std::string name(r->shvname.strptr, r->shvname.strlength);
        if (r->shvcode == RXSHV_FETCH) {
            const auto it = variables->find(name);
            if (it == variables->end()) {
                r->shvret = RXSHV_NEWV;
            } else {
                void *p = allocate(static_cast<ULONG>(it->second.size()));
                std::memcpy(p, it->second.data(), it->second.size());
                r->shvvalue.strptr = static_cast<char *>(p);
                r->shvvalue.strlength = it->second.size();
                r->shvvaluelen = it->second.size();
                r->shvret = RXSHV_OK;
            }
        } else {
            (*variables)[name].assign(r->shvvalue.strptr,
                                      r->shvvalue.strlength);
            r->shvret = RXSHV_OK;
        }
        all |= r->shvret;
    }
    return all;
}

APIRET no_register(PCSZ, PCSZ, PCSZ) { return 0; }
APIRET no_deregister(PCSZ) { return 0; }

const kapril_host host = {allocate, release, variable_pool, no_register,
                          no_deregister};

// One call with a 256-byte return buffer, as Regina gives; the result as a
// string, or "rc=N" when the call fails.
std::string call(kapril_function *function,
                 const std::vector<std::string> &args) {
    std::vector<RXSTRING> argv;
    for (const std::string &a : args) {
        RXSTRING s;
        s.strptr = const_cast<char *>(a.data());
        s.strlength = a.size();
        argv.push_back(s);
    }
    char buffer[256];
    RXSTRING result;
    result.strptr = buffer;
    result.strlength = sizeof buffer;
    const APIRET rc =
        function(&host, static_cast<ULONG>(argv.size()), argv.data(), &result);
    if (rc != 0)
        return "rc=" + std::to_string(rc);
    std::string out(result.strptr, result.strlength);
    if (result.strptr != buffer)
        release(result.strptr);
    return out;
}

struct Job {
    std::string key, iv, data;
};

Job make_job(uint32_t seed) {
    std::mt19937 gen(seed);
    auto text = [&gen](std::size_t n) {
        std::string s(n, '\0');
        for (char &c : s)
            c = static_cast<char>(gen());
        return s;
    };
    // Data from a few bytes to past the 256-byte buffer, so that some
    // results are grown.
    return {text(1 + gen() % 40), text(8 + gen() % 4), text(1 + gen() % 600)};
}

// Every cipher function of the package on the job; streams in two calls
// each, through the thread's own variables.
std::vector<std::string> run_job(const Job &job) {
    std::map<std::string, std::string> own;
    variables = &own;
    std::vector<std::string> out;
    out.push_back(call(kapril_blockencrypt, {job.data, job.key}));
    out.push_back(call(kapril_blockdecrypt, {job.data, job.key}));
    const std::string cbc =
        call(kapril_cbcencrypt, {job.data, job.key, job.iv});
    out.push_back(cbc);
    out.push_back(call(kapril_cbcdecrypt, {cbc, job.key, job.iv}));
    const std::size_t half = job.data.size() / 2;
    for (kapril_function *f : {kapril_cfbencrypt, kapril_cfbdecrypt,
                               kapril_ofbencrypt, kapril_ofbdecrypt}) {
        own["REG"] = job.iv;
        own["OFS"] = "0";
        out.push_back(
            call(f, {job.data.substr(0, half), job.key, "REG", "OFS"}) +
            call(f, {job.data.substr(half), job.key, "REG", "OFS"}));
        out.push_back(own["REG"] + "/" + own["OFS"]);
    }
    out.push_back(call(kapril_mac, {job.data, job.key}));
    const std::string context = call(kapril_hashupdate, {job.data});
    out.push_back(context);
    out.push_back(call(kapril_hashfinal, {context}));
    variables = nullptr;
    return out;
}

TEST(Concurrency, PackageCallsOnManyThreadsGetWhatOneThreadGets) {
    const unsigned n = 16;
    std::vector<Job> jobs;
    std::vector<std::vector<std::string>> expected;
    for (unsigned t = 0; t < n; ++t) {
        jobs.push_back(make_job(500 + t));
        expected.push_back(run_job(jobs.back()));
        for (const std::string &r : expected.back())
            ASSERT_NE(r.rfind("rc=", 0), 0u) << "thread " << t << ": " << r;
    }

    std::vector<int> mismatches(n, 0);
    std::barrier start(n);
    std::vector<std::thread> threads;
    for (unsigned t = 0; t < n; ++t)
        threads.emplace_back([&, t] {
            for (int round = 0; round < 10; ++round) {
                start.arrive_and_wait();
                if (run_job(jobs[t]) != expected[t])
                    ++mismatches[t];
            }
        });
    for (auto &thread : threads)
        thread.join();
    for (unsigned t = 0; t < n; ++t)
        EXPECT_EQ(mismatches[t], 0) << "thread " << t;
}

} // namespace
