// Turns a program's resource script (.rc) into the C++ tables that the Win32 personality
// registers (win32/resources.h), so the one script serves both builds: on Windows the
// resource compiler reads it, on this system this tool does.
//
// The script language understood is the part our programs use:
//   #include "file" / <file>   followed through the include folders; only the numeric
//                              #defines of included files are kept (command ids, VK_ keys)
//   #define NAME number
// A resource's name is a number, a #defined name, a word, or "quoted" (needed where the
// name is also a keyword, as "MENU" is).
//   name MENU       BEGIN POPUP "text" BEGIN MENUITEM "text", id [, GRAYED|CHECKED|INACTIVE]
//                   MENUITEM SEPARATOR ... END ... END
//   name ACCELERATORS BEGIN key, id [, VIRTKEY|ASCII|NOINVERT|ALT|SHIFT|CONTROL]... END
//   name ICON "file.ico"       32-bit pictures, found beside the script or in the folders
// BEGIN/END may be written { and }. Anything else is an error naming the file and line.
//
// Usage: rc_tables [-I folder]... [--depfile file.d] <script.rc> <output.cpp>
// The depfile names every file read (headers and icons too), for the build's dependencies.
//
// Index
//   [SECTION] Reading: files, defines and tokens
//   [SECTION] Resource statements
//   [SECTION] Icon files
//   [SECTION] Writing the tables
//   [SECTION] Entry point

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// [SECTION] Reading: files, defines and tokens

struct Error : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct Token {
    enum Kind { Word, Number, String, Comma, Begin, End } kind;
    std::string text;       // the word, or the string's characters after escapes
    long value = 0;         // numbers
    std::string where;      // "file:line" for messages
};

std::vector<std::string> g_includeDirs;
std::map<std::string, long> g_defines;
std::vector<std::string> g_filesRead;

std::string folder_of(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? "." : path.substr(0, slash);
}

bool read_file(const std::string& path, std::string* text)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    g_filesRead.push_back(path);
    std::ostringstream out;
    out << in.rdbuf();
    *text = out.str();
    return true;
}

// Finds a file named by the script: beside the file that names it (unless the name was
// written <file>), then in the include folders. Empty when nowhere.
std::string find_file(const std::string& name, const std::string& besideFolder)
{
    std::vector<std::string> folders;
    if (!besideFolder.empty())
        folders.push_back(besideFolder);
    folders.insert(folders.end(), g_includeDirs.begin(), g_includeDirs.end());
    for (const std::string& folder : folders) {
        const std::string path = name[0] == '/' ? name : folder + "/" + name;
        if (std::ifstream(path))
            return path;
    }
    return "";
}

// A C integer literal with an optional sign, suffix and parentheses: "40001", "0x70",
// "(-14)", "0x00000800u". False for anything else.
bool parse_number(std::string text, long* value)
{
    while (text.size() >= 2 && text.front() == '(' && text.back() == ')')
        text = text.substr(1, text.size() - 2);
    while (!text.empty() && std::strchr("uUlL", text.back()))
        text.pop_back();
    if (text.empty())
        return false;
    size_t used = 0;
    try {
        *value = std::stol(text, &used, 0);
    } catch (const std::exception&) {
        return false;
    }
    return used == text.size();
}

std::string trim(const std::string& s)
{
    const size_t first = s.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return "";
    return s.substr(first, s.find_last_not_of(" \t\r") - first + 1);
}

std::string strip_comments(const std::string& line, bool* inBlock)
{
    std::string out;
    bool inString = false;
    for (size_t i = 0; i < line.size(); i++) {
        if (*inBlock) {
            if (line.compare(i, 2, "*/") == 0) {
                *inBlock = false;
                i++;
            }
            continue;
        }
        if (line[i] == '"')
            inString = !inString;
        if (!inString && line.compare(i, 2, "//") == 0)
            break;
        if (!inString && line.compare(i, 2, "/*") == 0) {
            *inBlock = true;
            i++;
            continue;
        }
        out += line[i];
    }
    return out;
}

void tokenize(const std::string& line, const std::string& where, std::vector<Token>* tokens);

// Reads one file's lines: directives are obeyed; in the script itself (not in included
// headers) the other lines are cut into tokens.
void read_source(const std::string& path, bool isScript, std::vector<Token>* tokens, int depth)
{
    if (depth > 16)
        throw Error(path + ": includes nested too deeply");
    std::string text;
    if (!read_file(path, &text))
        throw Error(path + ": cannot be read");
    std::istringstream lines(text);
    std::string line;
    bool inBlock = false;
    for (int number = 1; std::getline(lines, line); number++) {
        const std::string where = path + ":" + std::to_string(number);
        line = trim(strip_comments(line, &inBlock));
        if (line.empty())
            continue;
        if (line[0] != '#') {
            if (isScript)
                tokenize(line, where, tokens);
            continue;
        }
        std::istringstream directive(line.substr(1));
        std::string keyword;
        directive >> keyword;
        if (keyword == "include") {
            std::string rest;
            std::getline(directive, rest);
            rest = trim(rest);
            if (rest.size() < 3 || !((rest.front() == '"' && rest.back() == '"') ||
                                     (rest.front() == '<' && rest.back() == '>')))
                throw Error(where + ": #include needs \"file\" or <file>");
            const std::string name = rest.substr(1, rest.size() - 2);
            const std::string found = find_file(name, rest.front() == '"' ? folder_of(path) : "");
            // A system header of the language's own library is not needed for the values.
            if (found.empty() && (rest.front() == '"' || isScript))
                throw Error(where + ": " + name + " is not found");
            if (!found.empty())
                read_source(found, false, tokens, depth + 1);
        } else if (keyword == "define") {
            std::string name, value;
            directive >> name;
            std::getline(directive, value);
            long number = 0;
            if (parse_number(trim(value), &number))
                g_defines[name] = number;
            else if (isScript)
                throw Error(where + ": #define " + name + " needs a number");
        } else if (isScript) {
            throw Error(where + ": #" + keyword + " is not supported in a resource script");
        }
        // Headers may hold other directives (#pragma, conditions): their numeric defines
        // are all that is read from them.
    }
}

void tokenize(const std::string& line, const std::string& where, std::vector<Token>* tokens)
{
    for (size_t i = 0; i < line.size();) {
        const char c = line[i];
        if (std::isspace((unsigned char)c)) {
            i++;
        } else if (c == ',') {
            tokens->push_back({Token::Comma, ",", 0, where});
            i++;
        } else if (c == '{' || c == '}') {
            tokens->push_back({c == '{' ? Token::Begin : Token::End, std::string(1, c), 0, where});
            i++;
        } else if (c == '"') {
            std::string text;
            for (i++;; i++) {
                if (i >= line.size())
                    throw Error(where + ": unterminated string");
                if (line[i] == '"') {
                    if (i + 1 < line.size() && line[i + 1] == '"') {   // "" is one quote
                        text += '"';
                        i++;
                        continue;
                    }
                    i++;
                    break;
                }
                if (line[i] == '\\' && i + 1 < line.size()) {
                    const char e = line[++i];
                    if (e == 't')
                        text += '\t';
                    else if (e == '\\' || e == '"')
                        text += e;
                    else
                        throw Error(where + ": unsupported escape \\" + std::string(1, e));
                    continue;
                }
                text += line[i];
            }
            tokens->push_back({Token::String, text, 0, where});
        } else {
            size_t end = i;
            while (end < line.size() && !std::isspace((unsigned char)line[end]) &&
                   !std::strchr(",{}\"", line[end]))
                end++;
            const std::string word = line.substr(i, end - i);
            long number = 0;
            if (word == "BEGIN")
                tokens->push_back({Token::Begin, word, 0, where});
            else if (word == "END")
                tokens->push_back({Token::End, word, 0, where});
            else if (parse_number(word, &number))
                tokens->push_back({Token::Number, word, number, where});
            else
                tokens->push_back({Token::Word, word, 0, where});
            i = end;
        }
    }
}

// A C++ string literal of the text.
std::string c_string(const std::string& text)
{
    std::string out = "\"";
    for (char c : text) {
        if (c == '\t')
            out += "\\t";
        else if (c == '"' || c == '\\')
            out += std::string("\\") + c;
        else
            out += c;
    }
    return out + "\"";
}

// [SECTION] Resource statements

struct MenuItem {
    std::string flags;              // C++ expression of MF_ flags
    long id = 0;
    bool separator = false;
    std::string text;
    std::vector<MenuItem> popup;
};

struct Accel {
    std::string flags;              // C++ expression of F flags, "0" for none
    long key = 0;
};

struct AccelEntry {
    Accel accel;
    long id = 0;
};

struct IconImage {
    int width = 0, height = 0;
    std::vector<uint32_t> argb;
};

struct Resource {
    enum Kind { Menu, Accelerators, Icon } kind;
    std::string name;               // C++ expression: "\"MENU\"" or MAKEINTRESOURCEA(n)
    std::vector<MenuItem> items;
    std::vector<AccelEntry> accels;
    std::vector<IconImage> images;
    std::string iconFile;
};

class Parser {
public:
    explicit Parser(std::vector<Token> tokens) : tokens_(std::move(tokens)) {}

    std::vector<Resource> parse()
    {
        std::vector<Resource> resources;
        while (pos_ < tokens_.size())
            resources.push_back(statement());
        return resources;
    }

private:
    const Token& peek() const
    {
        if (pos_ >= tokens_.size())
            throw Error(last_where() + ": the script ends too early");
        return tokens_[pos_];
    }
    const Token& next()
    {
        const Token& t = peek();
        pos_++;
        return t;
    }
    std::string last_where() const { return tokens_.empty() ? "script" : tokens_.back().where; }
    bool at(Token::Kind kind) const { return pos_ < tokens_.size() && tokens_[pos_].kind == kind; }
    const Token& expect(Token::Kind kind, const char* what)
    {
        const Token& t = next();
        if (t.kind != kind)
            throw Error(t.where + ": expected " + what + ", found '" + t.text + "'");
        return t;
    }

    // A number, or a name #defined as one.
    long value(const char* what)
    {
        const Token& t = next();
        if (t.kind == Token::Number)
            return t.value;
        if (t.kind == Token::Word) {
            auto found = g_defines.find(t.text);
            if (found != g_defines.end())
                return found->second;
            throw Error(t.where + ": " + t.text + " is not defined");
        }
        throw Error(t.where + ": expected " + what + ", found '" + t.text + "'");
    }

    Resource statement()
    {
        const Token& nameToken = next();
        Resource r{};
        if (nameToken.kind == Token::Number) {
            r.name = "MAKEINTRESOURCEA(" + std::to_string(nameToken.value) + ")";
        } else if (nameToken.kind == Token::String) {
            r.name = c_string(nameToken.text);
        } else if (nameToken.kind == Token::Word) {
            auto found = g_defines.find(nameToken.text);
            r.name = found != g_defines.end()
                         ? "MAKEINTRESOURCEA(" + std::to_string(found->second) + ")"
                         : "\"" + nameToken.text + "\"";
        } else {
            throw Error(nameToken.where + ": expected a resource name, found '" +
                        nameToken.text + "'");
        }
        const Token& type = expect(Token::Word, "a resource type");
        if (type.text == "MENU") {
            r.kind = Resource::Menu;
            skip_options();
            r.items = menu_block(0);
        } else if (type.text == "ACCELERATORS") {
            r.kind = Resource::Accelerators;
            skip_options();
            accel_block(&r);
        } else if (type.text == "ICON") {
            r.kind = Resource::Icon;
            r.iconFile = expect(Token::String, "the icon's file name").text;
        } else {
            throw Error(type.where + ": resource type " + type.text + " is not supported");
        }
        return r;
    }

    // Memory options of the old scripts (DISCARDABLE ...) mean nothing today.
    void skip_options()
    {
        while (at(Token::Word) && (peek().text == "DISCARDABLE" || peek().text == "PURE" ||
                                   peek().text == "MOVEABLE" || peek().text == "PRELOAD" ||
                                   peek().text == "LOADONCALL" || peek().text == "FIXED"))
            pos_++;
    }

    std::string item_flags(std::string flags)
    {
        while (at(Token::Comma) || (at(Token::Word) && is_item_option(peek().text))) {
            if (at(Token::Comma))
                pos_++;
            const Token& option = expect(Token::Word, "a menu item option");
            if (option.text == "GRAYED")
                flags += " | MF_GRAYED";
            else if (option.text == "CHECKED")
                flags += " | MF_CHECKED";
            else if (option.text == "INACTIVE")
                flags += " | MF_DISABLED";
            else
                throw Error(option.where + ": menu item option " + option.text +
                            " is not supported");
        }
        return flags;
    }
    static bool is_item_option(const std::string& word)
    {
        return word == "GRAYED" || word == "CHECKED" || word == "INACTIVE" ||
               word == "MENUBREAK" || word == "MENUBARBREAK" || word == "HELP";
    }

    std::vector<MenuItem> menu_block(int depth)
    {
        expect(Token::Begin, "BEGIN");
        std::vector<MenuItem> items;
        while (!at(Token::End)) {
            const Token& keyword = expect(Token::Word, "MENUITEM, POPUP or END");
            MenuItem item;
            if (keyword.text == "MENUITEM" && at(Token::Word) && peek().text == "SEPARATOR") {
                pos_++;
                item.separator = true;
                item.flags = "MF_SEPARATOR";
            } else if (keyword.text == "MENUITEM") {
                item.text = expect(Token::String, "the item's text").text;
                expect(Token::Comma, "','");
                item.id = value("a command id");
                item.flags = item_flags("MF_STRING");
            } else if (keyword.text == "POPUP") {
                item.text = expect(Token::String, "the pop-up's text").text;
                item.flags = item_flags("MF_POPUP");
                if (depth > 0)
                    throw Error(keyword.where + ": nested pop-ups are not supported");
                item.popup = menu_block(depth + 1);
            } else {
                throw Error(keyword.where + ": expected MENUITEM, POPUP or END, found " +
                            keyword.text);
            }
            items.push_back(std::move(item));
        }
        pos_++;
        if (items.empty())
            throw Error(last_where() + ": an empty menu");
        return items;
    }

    void accel_block(Resource* r)
    {
        expect(Token::Begin, "BEGIN");
        while (!at(Token::End)) {
            const Token& keyToken = peek();
            AccelEntry e;
            std::string character;
            if (keyToken.kind == Token::String) {
                character = next().text;
                if (character.size() == 2 && character[0] == '^' && std::isalpha((unsigned char)character[1]))
                    e.accel.key = std::toupper((unsigned char)character[1]) - '@';
                else if (character.size() == 1)
                    e.accel.key = (unsigned char)character[0];
                else
                    throw Error(keyToken.where + ": a key in quotes is one character or ^letter");
            } else {
                e.accel.key = value("a key");
            }
            expect(Token::Comma, "','");
            e.id = value("a command id");
            bool virtkey = false, ascii = false;
            std::string flags;
            while (at(Token::Comma)) {
                pos_++;
                const Token& option = expect(Token::Word, "an accelerator option");
                if (option.text == "VIRTKEY")
                    virtkey = true;
                else if (option.text == "ASCII")
                    ascii = true;
                else if (option.text == "NOINVERT")
                    flags += " | FNOINVERT";
                else if (option.text == "ALT")
                    flags += " | FALT";
                else if (option.text == "SHIFT")
                    flags += " | FSHIFT";
                else if (option.text == "CONTROL")
                    flags += " | FCONTROL";
                else
                    throw Error(option.where + ": accelerator option " + option.text +
                                " is not supported");
            }
            if (virtkey && ascii)
                throw Error(keyToken.where + ": an accelerator is VIRTKEY or ASCII, not both");
            if (!virtkey && (flags.find("FSHIFT") != std::string::npos ||
                             flags.find("FCONTROL") != std::string::npos))
                throw Error(keyToken.where + ": SHIFT and CONTROL need VIRTKEY");
            if (virtkey)
                flags = " | FVIRTKEY" + flags;
            e.accel.flags = flags.empty() ? "0" : flags.substr(3);
            if (e.accel.key < 0 || e.accel.key > 0xFFFF)
                throw Error(keyToken.where + ": the key is out of range");
            r->accels.push_back(e);
        }
        pos_++;
        if (r->accels.empty())
            throw Error(last_where() + ": an empty accelerator table");
    }

    std::vector<Token> tokens_;
    size_t pos_ = 0;
};

// [SECTION] Icon files

uint32_t get16(const std::string& d, size_t at)
{
    return (unsigned char)d[at] | (unsigned char)d[at + 1] << 8;
}

uint32_t get32(const std::string& d, size_t at)
{
    return get16(d, at) | get16(d, at + 2) << 16;
}

// Reads an icon file whose pictures are 32-bit bitmaps (colour and alpha in BGRA rows,
// bottom row first); the AND mask after them adds nothing that alpha does not say.
std::vector<IconImage> read_icon(const std::string& path)
{
    std::string d;
    if (!read_file(path, &d))
        throw Error(path + ": cannot be read");
    if (d.size() < 6 || get16(d, 0) != 0 || get16(d, 2) != 1)
        throw Error(path + ": not an icon file");
    const uint32_t count = get16(d, 4);
    if (count == 0 || d.size() < 6 + 16 * size_t(count))
        throw Error(path + ": the icon directory is truncated");
    std::vector<IconImage> images;
    for (uint32_t i = 0; i < count; i++) {
        const size_t entry = 6 + 16 * size_t(i);
        const size_t size = get32(d, entry + 8), offset = get32(d, entry + 12);
        if (offset > d.size() || size > d.size() - offset || size < 40)
            throw Error(path + ": picture " + std::to_string(i) + " lies outside the file");
        if (d.compare(offset, 4, "\x89PNG") == 0)
            throw Error(path + ": picture " + std::to_string(i) + " is PNG; only bitmaps are read");
        IconImage image;
        image.width = int(get32(d, offset + 4));
        image.height = int(get32(d, offset + 8)) / 2;     // the colour rows and the mask
        const uint32_t bits = get16(d, offset + 14), compression = get32(d, offset + 16);
        if (get32(d, offset) != 40 || bits != 32 || compression != 0)
            throw Error(path + ": picture " + std::to_string(i) + " is not a 32-bit bitmap");
        if (image.width <= 0 || image.width > 256 || image.height <= 0 || image.height > 256)
            throw Error(path + ": picture " + std::to_string(i) + " has a bad size");
        const size_t pixels = size_t(image.width) * image.height;
        if (40 + 4 * pixels > size)
            throw Error(path + ": picture " + std::to_string(i) + " is truncated");
        image.argb.resize(pixels);
        for (int y = 0; y < image.height; y++)
            for (int x = 0; x < image.width; x++)
                image.argb[size_t(image.height - 1 - y) * image.width + x] =
                    get32(d, offset + 40 + 4 * (size_t(y) * image.width + x));
        images.push_back(std::move(image));
    }
    return images;
}

// [SECTION] Writing the tables

void write_items(std::ostream& out, const std::string& name, const std::vector<MenuItem>& items)
{
    for (size_t i = 0; i < items.size(); i++)
        if (!items[i].popup.empty())
            write_items(out, name + "_" + std::to_string(i), items[i].popup);
    out << "const ResourceMenuItem " << name << "[] = {\n";
    for (size_t i = 0; i < items.size(); i++) {
        const MenuItem& m = items[i];
        out << "    {" << m.flags << ", " << m.id << ", "
            << (m.separator ? "nullptr" : c_string(m.text)) << ", ";
        if (m.popup.empty())
            out << "nullptr, 0},\n";
        else
            out << name << "_" << i << ", " << m.popup.size() << "},\n";
    }
    out << "};\n\n";
}

std::string write_tables(const std::vector<Resource>& resources, const std::string& scriptName)
{
    std::ostringstream out;
    out << "// Generated by tools/rc_tables.cpp from " << scriptName << "; do not edit.\n"
        << "#include \"win32/resources.h\"\n\nnamespace {\n\n";
    std::vector<std::string> menus, accels, icons;
    for (size_t r = 0; r < resources.size(); r++) {
        const Resource& res = resources[r];
        const std::string id = std::to_string(r);
        if (res.kind == Resource::Menu) {
            write_items(out, "kMenu" + id, res.items);
            menus.push_back("{" + res.name + ", kMenu" + id + ", " +
                            std::to_string(res.items.size()) + "}");
        } else if (res.kind == Resource::Accelerators) {
            out << "const ACCEL kAccel" << id << "[] = {\n";
            for (const AccelEntry& e : res.accels)
                out << "    {" << e.accel.flags << ", " << e.accel.key << ", " << e.id << "},\n";
            out << "};\n\n";
            accels.push_back("{" + res.name + ", kAccel" + id + ", " +
                             std::to_string(res.accels.size()) + "}");
        } else {
            for (size_t i = 0; i < res.images.size(); i++) {
                const IconImage& image = res.images[i];
                out << "const uint32_t kIcon" << id << "_" << i << "[" << image.argb.size()
                    << "] = {\n";
                for (size_t p = 0; p < image.argb.size(); p++) {
                    char hex[16];
                    std::snprintf(hex, sizeof hex, "0x%08X,", image.argb[p]);
                    out << (p % 8 ? " " : "    ") << hex << (p % 8 == 7 ? "\n" : "");
                }
                out << (image.argb.size() % 8 ? "\n" : "") << "};\n\n";
            }
            out << "const ResourceIconImage kIcon" << id << "[] = {\n";
            for (size_t i = 0; i < res.images.size(); i++)
                out << "    {" << res.images[i].width << ", " << res.images[i].height
                    << ", kIcon" << id << "_" << i << "},\n";
            out << "};\n\n";
            icons.push_back("{" + res.name + ", kIcon" + id + ", " +
                            std::to_string(res.images.size()) + "}");
        }
    }
    auto table = [&out](const char* type, const char* name, const std::vector<std::string>& rows) {
        if (rows.empty())
            return std::string("nullptr, 0");
        out << "const " << type << " " << name << "[] = {\n";
        for (const std::string& row : rows)
            out << "    " << row << ",\n";
        out << "};\n\n";
        return std::string(name) + ", " + std::to_string(rows.size());
    };
    const std::string menuTable = table("ResourceMenu", "kMenus", menus);
    const std::string accelTable = table("ResourceAccelTable", "kAccelTables", accels);
    const std::string iconTable = table("ResourceIcon", "kIcons", icons);
    out << "const ResourceTables kResources = {" << menuTable << ", " << accelTable << ", "
        << iconTable << "};\n\n}   // namespace\n\nWIN32_RESOURCES(kResources);\n";
    return out.str();
}

// A make rule: the output depends on every file read, spaces escaped.
bool write_depfile(const std::string& path, const std::string& output)
{
    auto escaped = [](const std::string& name) {
        std::string out;
        for (char c : name)
            out += c == ' ' ? std::string("\\ ") : std::string(1, c);
        return out;
    };
    std::ofstream out(path);
    out << escaped(output) << ":";
    for (const std::string& file : g_filesRead)
        out << " \\\n  " << escaped(file);
    out << "\n";
    out.close();
    return bool(out);
}

}   // namespace

// [SECTION] Entry point

int main(int argc, char** argv)
{
    std::vector<std::string> files;
    std::string depfile;
    for (int i = 1; i < argc; i++) {
        const std::string arg = argv[i];
        if (arg == "--depfile" && i + 1 < argc)
            depfile = argv[++i];
        else if (arg == "-I" && i + 1 < argc)
            g_includeDirs.push_back(argv[++i]);
        else if (arg.rfind("-I", 0) == 0 && arg.size() > 2)
            g_includeDirs.push_back(arg.substr(2));
        else
            files.push_back(arg);
    }
    if (files.size() != 2) {
        std::fprintf(stderr, "usage: %s [-I folder]... [--depfile file.d] <script.rc> <output.cpp>\n", argv[0]);
        return 2;
    }
    const std::string& script = files[0];
    try {
        std::vector<Token> tokens;
        read_source(script, true, &tokens, 0);
        std::vector<Resource> resources = Parser(std::move(tokens)).parse();
        for (Resource& r : resources) {
            if (r.kind != Resource::Icon)
                continue;
            const std::string found = find_file(r.iconFile, folder_of(script));
            if (found.empty())
                throw Error(script + ": icon file " + r.iconFile + " is not found");
            r.images = read_icon(found);
        }
        const std::string tables = write_tables(resources, script);
        std::ofstream out(files[1], std::ios::binary);
        out << tables;
        out.close();
        if (!out)
            throw Error(files[1] + ": cannot be written");
        if (!depfile.empty() && !write_depfile(depfile, files[1]))
            throw Error(depfile + ": cannot be written");
    } catch (const Error& e) {
        std::fprintf(stderr, "rc_tables: %s\n", e.what());
        std::remove(files[1].c_str());
        return 1;
    }
    return 0;
}
