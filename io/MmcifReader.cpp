#include "io/MmcifReader.h"

#include <array>
#include <cstring>
#include <gemmi/cif.hpp>
#include <limits>
#include <new>
#include <string_view>
#include <utility>

#include "io/NumberField.h"
#include "io/ProgressReports.h"
#include "io/ReadEnd.h"
#include "io/Trace.h"

// gemmi's grammar parses the file; the actions below take only the atom sites from it, as
// they pass, instead of building gemmi's document of every value as a string: a large
// structure has tens of millions of values, of which five per atom are wanted.

namespace {

namespace cif = gemmi::cif;
namespace pegtl = tao::pegtl;

constexpr int kColumns = 5;

// The _atom_site items that the reader looks at.
enum Field : signed char
{
    NotRead = -1,
    Group, // group_PDB: ATOM or HETATM
    Serial, // id
    AuthorResidue, // auth_seq_id, the residue number of the PDB file
    LabelResidue, // label_seq_id, used when auth_seq_id is missing
    X, // Cartn_x
    Y,
    Z,
    kFieldCount
};

constexpr std::string_view kCategory = "_atom_site.";
constexpr std::array<std::string_view, kFieldCount> kItemNames
    = { "group_PDB", "id", "auth_seq_id", "label_seq_id", "Cartn_x", "Cartn_y", "Cartn_z" };

// CIF names are compared without regard to letter case.
bool sameName(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c + ('a' - 'A')) : c; };
        if (lower(a[i]) != lower(b[i]))
            return false;
    }
    return true;
}

// Whether the tag belongs to _atom_site, and which of the read items it is.
bool atomSiteTag(std::string_view tag, Field& field)
{
    if (tag.size() <= kCategory.size() || !sameName(tag.substr(0, kCategory.size()), kCategory))
        return false;
    const std::string_view item = tag.substr(kCategory.size());
    field = NotRead;
    for (int f = 0; f < kFieldCount; ++f) {
        if (sameName(item, kItemNames[size_t(f)]))
            field = Field(f);
    }
    return true;
}

// One value as the grammar matched it: quotes and the semicolons of a text field removed.
// Tells whether it is CIF's mark of an unknown (?) or inapplicable (.) value, which only
// stands unquoted.
struct Value
{
    const char* begin;
    const char* end;
    bool null = false;
};

Value valueText(const char* begin, const char* end)
{
    Value v { begin, end };
    if (end - begin >= 2 && (*begin == '\'' || *begin == '"' || *begin == ';')) {
        ++v.begin;
        --v.end;
    } else if (end - begin == 1 && (*begin == '?' || *begin == '.')) {
        v.null = true;
    }
    return v;
}

// One atom site while its values arrive.
struct Site
{
    float values[kFieldCount] = {};
    bool hasValue[kFieldCount] = {};
    bool atom = false;

    void set(Field field, const char* begin, const char* end)
    {
        const Value v = valueText(begin, end);
        hasValue[field] = true;
        if (field == Group) {
            atom = v.end - v.begin == 4 && std::memcmp(v.begin, "ATOM", 4) == 0;
            return;
        }
        float value = 0; // text that is no number gives 0, as in a PDB file
        if (v.null)
            value = std::numeric_limits<float>::quiet_NaN();
        else if (parsePlainFloat(v.begin, v.end, value) != v.end) {
            value = 0; // the plain number was not the whole value
            parseFloatField(v.begin, v.end, value);
        }
        values[field] = value;
    }
};

// Thrown by an action when the progress says stop; the grammar passes it on.
struct ReadStopped
{ };

// What the actions collect while the grammar runs.
struct State
{
    explicit State(ProgressReports& progressReports)
        : reports(progressReports)
    { }

    ProgressReports& reports; // asked once per loop row
    TableReadResult result;
    // An atom site table with coordinates has been read. A block whose _atom_site items lack
    // them (a stray item, a table of other atom data) does not end the search: the next
    // block may hold the atoms.
    bool taken = false;
    bool inFrame = false; // inside a save frame, whose items are not the block's

    // The loop being read: its tags, the item each tag stands for, the value's position.
    size_t tagCount = 0;
    size_t valuePos = 0;
    bool atomSiteLoop = false;
    std::vector<Field> loopFields;
    bool loopHas[kFieldCount] = {};
    Site site;

    // The atom site table written as single items (a structure of one atom).
    bool pairTable = false;
    Field pairField = NotRead;
    Site pairSite;

    bool reading() const { return !taken && !inFrame; }

    // A table is read when it has the three coordinates; its rows are those of group ATOM,
    // or all when it says no group.
    void addSite(const Site& s, const bool has[kFieldCount])
    {
        if (has[Group] && !s.atom)
            return;
        const float residue = has[AuthorResidue] ? s.values[AuthorResidue] : s.values[LabelResidue];
        const float row[kColumns] = { s.values[Serial], residue, s.values[X], s.values[Y], s.values[Z] };
        for (int c = 0; c < kColumns; ++c)
            result.data[size_t(c)].push_back(row[c]);
    }

    static bool hasCoordinates(const bool has[kFieldCount]) { return has[X] && has[Y] && has[Z]; }

    void startBlock()
    {
        endPairTable();
        inFrame = false;
    }

    void endPairTable()
    {
        if (pairTable && reading() && hasCoordinates(pairSite.hasValue)) {
            taken = true;
            addSite(pairSite, pairSite.hasValue);
        }
        pairTable = false;
        pairSite = Site();
    }
};

template<typename Rule> struct Action : pegtl::nothing<Rule>
{ };

template<> struct Action<cif::rules::datablockheading>
{
    template<typename Input> static void apply(const Input&, State& s) { s.startBlock(); }
};

template<> struct Action<cif::rules::framename>
{
    template<typename Input> static void apply(const Input&, State& s) { s.inFrame = true; }
};

template<> struct Action<cif::rules::endframe>
{
    template<typename Input> static void apply(const Input&, State& s) { s.inFrame = false; }
};

template<> struct Action<cif::rules::item_tag>
{
    template<typename Input> static void apply(const Input& in, State& s)
    {
        Field field = NotRead;
        if (s.reading() && atomSiteTag(std::string_view(in.begin(), in.size()), field)) {
            s.pairTable = true;
            s.pairField = field;
        } else {
            s.pairField = NotRead;
        }
    }
};

template<> struct Action<cif::rules::item_value>
{
    template<typename Input> static void apply(const Input& in, State& s)
    {
        if (s.pairField != NotRead)
            s.pairSite.set(s.pairField, in.begin(), in.end());
    }
};

// A tag followed by no value: gemmi refuses such a file, and so does this reader.
template<> struct Action<cif::rules::missing_value>
{
    template<typename Input> static void apply(const Input& in, State&)
    {
        throw pegtl::parse_error("tag without value", in);
    }
};

template<> struct Action<cif::rules::str_loop>
{
    template<typename Input> static void apply(const Input&, State& s)
    {
        s.tagCount = 0;
        s.valuePos = 0;
        s.atomSiteLoop = false;
        s.loopFields.clear();
        std::fill(std::begin(s.loopHas), std::end(s.loopHas), false);
        s.site = Site();
    }
};

template<> struct Action<cif::rules::loop_tag>
{
    template<typename Input> static void apply(const Input& in, State& s)
    {
        ++s.tagCount;
        Field field = NotRead;
        if (!s.reading() || !atomSiteTag(std::string_view(in.begin(), in.size()), field))
            return;
        // A loop holds the items of one category, so its first tag decides.
        if (s.tagCount == 1)
            s.atomSiteLoop = true;
        if (!s.atomSiteLoop)
            return;
        s.loopFields.resize(s.tagCount, NotRead);
        s.loopFields.back() = field;
        if (field != NotRead)
            s.loopHas[field] = true;
    }
};

template<> struct Action<cif::rules::loop_value>
{
    template<typename Input> static void apply(const Input& in, State& s)
    {
        if (s.atomSiteLoop) {
            if (s.valuePos < s.loopFields.size() && s.loopFields[s.valuePos] != NotRead)
                s.site.set(s.loopFields[s.valuePos], in.begin(), in.end());
        }
        if (++s.valuePos == s.tagCount) {
            s.valuePos = 0;
            if (!s.reports.readOn(in.begin()) && s.reports.stopped())
                throw ReadStopped();
            if (s.atomSiteLoop && State::hasCoordinates(s.loopHas))
                s.addSite(s.site, s.loopHas);
        }
    }
};

template<> struct Action<cif::rules::loop>
{
    template<typename Input> static void apply(const Input& in, State& s)
    {
        // gemmi's own check: a loop whose last row is cut short is broken.
        if (s.valuePos != 0)
            throw pegtl::parse_error("wrong number of values in the loop", in);
        if (s.atomSiteLoop && State::hasCoordinates(s.loopHas))
            s.taken = true;
        s.atomSiteLoop = false;
    }
};

// Rows to reserve: an atom site line of the archive holds some 80 to 100 bytes.
constexpr size_t kTypicalSiteBytes = 80;

TableReadResult readMmcif(const char* begin, const char* end, ReadProgress* progress)
{
    ProgressReports reports(progress, ReadProgress::Stage::Table, begin, end);
    if (reports.stopped())
        return failedRead(TableReadError::Cancelled);
    begin = skipByteOrderMark(begin, end);
    State state(reports);
    state.result.colCount = kColumns;
    state.result.data.resize(kColumns);
    for (auto& column : state.result.data)
        column.reserve(size_t(end - begin) / kTypicalSiteBytes);

    pegtl::memory_input<pegtl::tracking_mode::eager, pegtl::eol::lf_crlf, const char*> in(
        begin, end, "mmCIF");
    try {
        // Without a data block (no byte but white space and comments) there is no atom.
        if (!pegtl::parse<cif::rules::file, Action, cif::Errors>(in, state))
            return failedRead(TableReadError::NoAtoms);
    } catch (const pegtl::parse_error& error) {
        KTRACE << "mmCIF: " << error.what();
        return failedRead(TableReadError::BadSyntax);
    } catch (const ReadStopped&) {
        return failedRead(TableReadError::Cancelled);
    }
    state.endPairTable();

    return finishRead(std::move(state.result), kAtomRows);
}

} // namespace

TableReadResult readMmcifAtoms(const char* begin, const char* end, ReadProgress* progress) noexcept
{
    try {
        return readMmcif(begin, end, progress);
    } catch (...) {
        // std::bad_alloc; the grammar's own errors are caught above.
        return failedRead(TableReadError::TooLarge);
    }
}
