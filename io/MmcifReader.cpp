#include "io/MmcifReader.h"

#include <array>
#include <cstring>
#include <gemmi/cif.hpp>
#include <limits>
#include <new>
#include <string_view>
#include <utility>

#include "io/ColumnBuilder.h"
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
    AuthorAtom, // auth_atom_id, the atom's name in the PDB file
    LabelAtom, // label_atom_id
    AltId, // label_alt_id
    AuthorComp, // auth_comp_id, the residue's name
    LabelComp, // label_comp_id
    AuthorAsym, // auth_asym_id, the chain
    LabelAsym, // label_asym_id
    InsCode, // pdbx_PDB_ins_code
    Occupancy, // occupancy
    BFactor, // B_iso_or_equiv
    TypeSymbol, // type_symbol, the element
    Charge, // pdbx_formal_charge
    kFieldCount
};

constexpr std::string_view kCategory = "_atom_site.";
constexpr std::array<std::string_view, kFieldCount> kItemNames
    = { "group_PDB", "id", "auth_seq_id", "label_seq_id", "Cartn_x", "Cartn_y", "Cartn_z", "auth_atom_id",
          "label_atom_id", "label_alt_id", "auth_comp_id", "label_comp_id", "auth_asym_id", "label_asym_id",
          "pdbx_PDB_ins_code", "occupancy", "B_iso_or_equiv", "type_symbol", "pdbx_formal_charge" };

// The columns of the table, each from an item or, where the file lacks it, from a second one.
enum class Kind
{
    Value, // a number; 0 when it is no number or the table lacks it
    Number, // a number; missing when it is no number or the table lacks it
    Text,
};
struct Column
{
    const char* label;
    Field item;
    Field otherwise;
    Kind kind;
};
constexpr Column kColumnList[] = {
    { "serial", Serial, NotRead, Kind::Value },
    { "resseq", AuthorResidue, LabelResidue, Kind::Value },
    { "x", X, NotRead, Kind::Value },
    { "y", Y, NotRead, Kind::Value },
    { "z", Z, NotRead, Kind::Value },
    { "name", AuthorAtom, LabelAtom, Kind::Text },
    { "altloc", AltId, NotRead, Kind::Text },
    { "resname", AuthorComp, LabelComp, Kind::Text },
    { "chain", AuthorAsym, LabelAsym, Kind::Text },
    { "icode", InsCode, NotRead, Kind::Text },
    { "occupancy", Occupancy, NotRead, Kind::Number },
    { "bfactor", BFactor, NotRead, Kind::Number },
    { "element", TypeSymbol, NotRead, Kind::Text },
    { "charge", Charge, NotRead, Kind::Number },
    { "record", Group, NotRead, Kind::Text },
};
constexpr int kColumns = int(sizeof kColumnList / sizeof kColumnList[0]);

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
// stands unquoted. Its bytes stay in the file's bytes, which outlive the read.
struct Value
{
    const char* begin = nullptr;
    const char* end = nullptr;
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
    Value values[kFieldCount] = {};
    bool hasValue[kFieldCount] = {};

    void set(Field field, const char* begin, const char* end)
    {
        values[field] = valueText(begin, end);
        hasValue[field] = true;
    }
};

// The columns while the sites arrive: numbers, and the builders of the text columns.
struct Columns
{
    std::vector<NumberColumn>& data;
    ColumnBuilder builders[kColumns];

    void add(const Site& s, const bool has[kFieldCount])
    {
        for (int c = 0; c < kColumns; ++c) {
            const Column& column = kColumnList[c];
            const Field field
                = has[column.item] || column.otherwise == NotRead ? column.item : column.otherwise;
            const bool present = has[field];
            const Value& v = s.values[field];
            NumberColumn& values = data[size_t(c)];
            if (column.kind == Kind::Text) {
                if (!present || v.null || v.begin == v.end)
                    builders[c].addMissing(values);
                else
                    builders[c].addText(values, v.begin, v.end);
                continue;
            }
            FieldNumber number; // text that is no number gives 0, as in a PDB file
            if (present && v.null) {
                values.appendMissing();
            } else if (present
                && (parsePlainNumber(v.begin, v.end, number) == v.end
                    || parseNumberField(v.begin, v.end, number))) {
                values.append(number);
            } else if (column.kind == Kind::Value) {
                values.append(FieldNumber());
            } else {
                values.appendMissing();
            }
        }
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
    Columns columns { result.data, {} };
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

    // A table is read when it has the three coordinates; each of its rows is one atom (ATOM
    // and HETATM alike).
    void addSite(const Site& s, const bool has[kFieldCount]) { columns.add(s, has); }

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
    state.result.labelled = true;
    state.result.data.resize(kColumns);
    for (const Column& column : kColumnList)
        state.result.colNames.emplace_back(column.label);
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

    ColumnKind kinds[kColumns];
    std::vector<ColumnTexts> texts(kColumns);
    bool anyText = false;
    for (int c = 0; c < kColumns; ++c) {
        state.columns.builders[c].finish(state.result.data[size_t(c)], texts[size_t(c)], kinds[c]);
        anyText = anyText || kinds[c] != ColumnKind::Numbers;
    }
    if (anyText) {
        state.result.kinds.assign(kinds, kinds + kColumns);
        state.result.texts = std::move(texts);
    }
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
