// The registry sequence of the .lofi/.lofx associations over a recording fake registry: the
// exact calls and values, where each kind of failure stops, and which step's result the
// unregistering reports.
#include "desktop/associations.h"

#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace trevo::test {
namespace {

// Records every call as one line of text; keys it is told to refuse cannot be opened, and
// writes into keys it is told to fail are refused with the given text. Each opened key gets
// a new number, so the lines show that every step closes the very key it opened.
class RecordingRegistry : public ClassesRootRegistry {
  public:
    std::set<std::string> refusedKeys;
    std::map<std::string, std::string> failingWrites; // sub-key -> error text
    std::vector<std::string> calls;

    std::optional<Key> CreateKey(const std::string& subKey) override {
        calls.push_back("create " + subKey);
        if (refusedKeys.count(subKey))
            return std::nullopt;
        const Key key = ++lastKey_;
        open_[key] = subKey;
        return key;
    }
    bool SetDefaultValue(Key key, const std::string& utf8Text, std::string& errorText) override {
        const std::string& subKey = open_.at(key);
        calls.push_back("set " + subKey + " = " + utf8Text);
        if (auto failing = failingWrites.find(subKey); failing != failingWrites.end()) {
            errorText = failing->second;
            return false;
        }
        return true;
    }
    void CloseKey(Key key) override {
        calls.push_back("close " + open_.at(key));
        open_.erase(key);
    }
    void DeleteKey(const std::string& subKey) override { calls.push_back("delete " + subKey); }

    bool AllClosed() const { return open_.empty(); }

  private:
    Key lastKey_ = 100;
    std::map<Key, std::string> open_;
};

const std::string kProgram = R"(C:\Program Files\Trevo\trevo.exe)";
const std::string kFolder = R"(C:\Program Files\Trevo\)";

// The six register steps with the values written, in order.
const std::vector<std::pair<std::string, std::string>> kRegisterSteps = {
    {".lofi", "lofi_auto_file"},
    {R"(lofi_auto_file\shell\open\command)", R"("C:\Program Files\Trevo\trevo.exe" loadlofi "%1")"},
    {R"(lofi_auto_file\DefaultIcon)", R"(C:\Program Files\Trevo\lofi.ico)"},
    {".lofx", "lofx_auto_file"},
    {R"(lofx_auto_file\shell\open\command)", R"("C:\Program Files\Trevo\trevo.exe" loadlofi "%1")"},
    {R"(lofx_auto_file\DefaultIcon)", R"(C:\Program Files\Trevo\lofx.ico)"},
};

// The twelve unregister steps in order.
const std::vector<std::string> kUnregisterSteps = {
    ".lofi",
    R"(lofi_auto_file\DefaultIcon)",
    R"(lofi_auto_file\shell\open\command)",
    R"(lofi_auto_file\shell\open)",
    R"(lofi_auto_file\shell)",
    "lofi_auto_file",
    ".lofx",
    R"(lofx_auto_file\DefaultIcon)",
    R"(lofx_auto_file\shell\open\command)",
    R"(lofx_auto_file\shell\open)",
    R"(lofx_auto_file\shell)",
    "lofx_auto_file",
};

std::vector<std::string> RegisterCalls(std::size_t stepCount) {
    std::vector<std::string> calls;
    for (std::size_t i = 0; i < stepCount; ++i) {
        const auto& [subKey, value] = kRegisterSteps[i];
        calls.insert(calls.end(),
                     {"create " + subKey, "set " + subKey + " = " + value, "close " + subKey});
    }
    return calls;
}

TEST(RegistryAssociationsTest, OpenCommandQuotesTheProgramAndTheFile) {
    EXPECT_EQ(AssociationOpenCommand("/opt/a b/trevo"), R"("/opt/a b/trevo" loadlofi "%1")");
}

TEST(RegistryAssociationsTest, RegisterWritesSixDefaultValuesKeyByKey) {
    RecordingRegistry registry;
    EXPECT_EQ(RegisterAssociations(registry, kProgram, kFolder), AssociationOutcome{});
    EXPECT_EQ(registry.calls, RegisterCalls(kRegisterSteps.size()));
    EXPECT_TRUE(registry.AllClosed());
}

TEST(RegistryAssociationsTest, RegisterPassesUtf8TextOnUnchanged) {
    RecordingRegistry registry;
    const std::string folder = "D:\\Προγράμματα \xE6\x97\xA5\\";
    RegisterAssociations(registry, folder + "trevo.exe", folder);
    ASSERT_EQ(registry.calls.size(), 18u);
    EXPECT_EQ(registry.calls[4], "set lofi_auto_file\\shell\\open\\command = \"" + folder +
                                     "trevo.exe\" loadlofi \"%1\"");
    EXPECT_EQ(registry.calls[7], "set lofi_auto_file\\DefaultIcon = " + folder + "lofi.ico");
}

// A key that cannot be opened ends the sequence at once with CannotWrite; the keys before it
// stay as written.
class RegisterRefusedKeyTest : public ::testing::TestWithParam<std::size_t> {};

TEST_P(RegisterRefusedKeyTest, StopsWithCannotWrite) {
    const std::size_t step = GetParam();
    RecordingRegistry registry;
    registry.refusedKeys = {kRegisterSteps[step].first};
    EXPECT_EQ(RegisterAssociations(registry, kProgram, kFolder),
              (AssociationOutcome{AssociationResult::CannotWrite, {}, {}}));
    auto expected = RegisterCalls(step);
    expected.push_back("create " + kRegisterSteps[step].first);
    EXPECT_EQ(registry.calls, expected);
    EXPECT_TRUE(registry.AllClosed());
}

INSTANTIATE_TEST_SUITE_P(EachStep, RegisterRefusedKeyTest, ::testing::Range<std::size_t>(0, 6));

// A refused write ends the sequence with Failed and the system's text, after closing the key.
class RegisterRefusedWriteTest : public ::testing::TestWithParam<std::size_t> {};

TEST_P(RegisterRefusedWriteTest, StopsWithTheErrorText) {
    const std::size_t step = GetParam();
    RecordingRegistry registry;
    registry.failingWrites = {{kRegisterSteps[step].first, "Access is denied"}};
    EXPECT_EQ(RegisterAssociations(registry, kProgram, kFolder),
              (AssociationOutcome{AssociationResult::Failed, "Access is denied", {}}));
    EXPECT_EQ(registry.calls, RegisterCalls(step + 1));
    EXPECT_TRUE(registry.AllClosed());
}

INSTANTIATE_TEST_SUITE_P(EachStep, RegisterRefusedWriteTest, ::testing::Range<std::size_t>(0, 6));

struct UnregisterCase {
    const char* label;
    std::set<std::string> refusedKeys;
    std::vector<std::string> stepsRun; // in order; a refused key gets only its "create"
    AssociationResult result;
};

void PrintTo(const UnregisterCase& c, std::ostream* os) {
    *os << c.label;
}

std::vector<std::string> Steps(std::size_t from, std::size_t to) {
    return {kUnregisterSteps.begin() + static_cast<std::ptrdiff_t>(from),
            kUnregisterSteps.begin() + static_cast<std::ptrdiff_t>(to)};
}

std::vector<std::string> Join(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

const UnregisterCase kUnregisterCases[] = {
    {"everything opens", {}, Steps(0, 12), AssociationResult::Done},
    // A refused .lofi key ends the .lofi chain; .lofx is tried anyway and decides.
    {"lofi extension refused", {".lofi"}, Join(Steps(0, 1), Steps(6, 12)), AssociationResult::Done},
    {"lofi icon refused",
     {R"(lofi_auto_file\DefaultIcon)"},
     Join(Steps(0, 2), Steps(6, 12)),
     AssociationResult::Done},
    {"lofi command refused",
     {R"(lofi_auto_file\shell\open\command)"},
     Join(Steps(0, 3), Steps(6, 12)),
     AssociationResult::Done},
    {"lofi open refused",
     {R"(lofi_auto_file\shell\open)"},
     Join(Steps(0, 4), Steps(6, 12)),
     AssociationResult::Done},
    {"lofi shell refused",
     {R"(lofi_auto_file\shell)"},
     Join(Steps(0, 5), Steps(6, 12)),
     AssociationResult::Done},
    {"lofi file type refused", {"lofi_auto_file"}, Steps(0, 12), AssociationResult::Done},
    // A refused .lofx key is the last step that runs.
    {"lofx extension refused", {".lofx"}, Steps(0, 7), AssociationResult::CannotWrite},
    {"lofx icon refused",
     {R"(lofx_auto_file\DefaultIcon)"},
     Steps(0, 8),
     AssociationResult::CannotWrite},
    {"lofx command refused",
     {R"(lofx_auto_file\shell\open\command)"},
     Steps(0, 9),
     AssociationResult::CannotWrite},
    {"lofx open refused",
     {R"(lofx_auto_file\shell\open)"},
     Steps(0, 10),
     AssociationResult::CannotWrite},
    {"lofx shell refused",
     {R"(lofx_auto_file\shell)"},
     Steps(0, 11),
     AssociationResult::CannotWrite},
    {"lofx file type refused", {"lofx_auto_file"}, Steps(0, 12), AssociationResult::CannotWrite},
    {"both chains refused",
     {R"(lofi_auto_file\shell\open\command)", R"(lofx_auto_file\shell)"},
     Join(Steps(0, 3), Steps(6, 11)),
     AssociationResult::CannotWrite},
    {"every key refused",
     {kUnregisterSteps.begin(), kUnregisterSteps.end()},
     Join(Steps(0, 1), Steps(6, 7)),
     AssociationResult::CannotWrite},
};

class UnregisterTest : public ::testing::TestWithParam<UnregisterCase> {};

TEST_P(UnregisterTest, RunsTheChainsAndReportsTheLastStep) {
    const UnregisterCase& c = GetParam();
    RecordingRegistry registry;
    registry.refusedKeys = c.refusedKeys;
    EXPECT_EQ(UnregisterAssociations(registry), (AssociationOutcome{c.result, {}, {}}));

    // An opened key is closed before it is deleted; a refused one is neither.
    std::vector<std::string> expected;
    for (const std::string& subKey : c.stepsRun) {
        expected.push_back("create " + subKey);
        if (!c.refusedKeys.count(subKey))
            expected.insert(expected.end(), {"close " + subKey, "delete " + subKey});
    }
    EXPECT_EQ(registry.calls, expected);
    EXPECT_TRUE(registry.AllClosed());
}

INSTANTIATE_TEST_SUITE_P(RegistryAssociations, UnregisterTest,
                         ::testing::ValuesIn(kUnregisterCases),
                         [](const ::testing::TestParamInfo<UnregisterCase>& info) {
                             std::string name = info.param.label;
                             for (char& c : name)
                                 if (c == ' ')
                                     c = '_';
                             return name;
                         });

} // namespace
} // namespace trevo::test
