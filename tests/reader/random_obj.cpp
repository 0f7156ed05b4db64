/*
 * Makes random OBJ text in which sound statements are mixed with malformed and overlong ones,
 * along with the material libraries they name. Text() joins what Line() and LineEnd() give; Line()
 * picks a kind of statement and fills it from Number(), Corner() or LongLine(), and Corner() draws
 * on Index(). Choices come from Pick(n), whose result indexes the tables directly, so each n must
 * match the length of its table.
 */
#include "tests/reader/random_obj.h"

// "red" differs between two libraries, so the order of reading shows in the result. The two files
// called lib.mtl define different materials, so taking one for the other shows as well.
void RandomOBJ::WriteLibraries(const TempFolder& folder) {
    folder.Write("lib.mtl", "newmtl red\nKd 1 0 0\nnewmtl blue\nKd 0 0 1\nd 0.5\n");
    folder.Write("other.mtl", "newmtl red\nKd 0.5 0.5 0.5\nnewmtl lib\nmap_Kd -s 1 1 1 a b.png\n");
    folder.Write("sub/lib.mtl", "newmtl green\nKs 0 1 0\n");
}

std::string RandomOBJ::Text(int lines) {
    std::string text;
    for (int i = 0; i < lines; ++i) {
        text += Line();
        text += LineEnd();
    }
    if (Pick(3) == 0) text += Line();  // no line end at the end
    return text;
}

// The run of digits may have no length at all, which leaves an empty word or a lone "-".
std::string RandomOBJ::Number() {
    static const char* const odd[] = {"1e5", "-0", "x", "1.5e2x", ".5", "-.25e-3", "0x10", "nan", "3"};
    if (Pick(8) == 0) return odd[Pick(9)];
    if (Pick(8) == 0) {
        // Runs of digits of every length, past those that a double holds.
        std::string digits = Pick(2) == 0 ? "-" : "";
        for (int n = Pick(24); n > 0; --n) digits += static_cast<char>('0' + Pick(10));
        return digits + (Pick(2) == 0 ? "." + std::to_string(Pick(1000)) : "");
    }
    return std::to_string(Pick(2001) - 1000) + "." + std::to_string(Pick(1000000));
}

// Indices are not tied to what the text defines, so many point before the first element or past
// the last.
std::string RandomOBJ::Index() {
    switch (Pick(4)) {
    case 0: return std::to_string(-1 - Pick(30));
    case 1: return "0";
    default: return std::to_string(1 + Pick(60));
    }
}

std::string RandomOBJ::Corner() {
    switch (Pick(6)) {
    case 0: return Index();
    case 1: return Index() + "/" + Index();
    case 2: return Index() + "//" + Index();
    case 3: return "/" + Index();
    case 4: return Index() + "/" + Index() + "/" + Index() + "/" + Index();
    default: return Index() + "/" + Index() + "/" + Index();
    }
}

std::string RandomOBJ::Line() {
    static const char* const materials[] = {"red", "green", "blue", "", "__GX_K7_3D_Default", "new"};
    static const char* const libraries[] = {"lib.mtl", "other.mtl", "absent.mtl", "sub/lib.mtl"};
    std::string line = Pick(5) == 0 ? " \t" : "";
    switch (Pick(16)) {
    case 0:
    case 1:
    case 2: line += "v " + Number() + " " + Number() + (Pick(4) != 0 ? " " + Number() : "") +
                   (Pick(6) == 0 ? " " + Number() + " " + Number() + " " + Number() : "");
        break;
    case 3:
    case 4: line += "vt " + Number() + " " + Number() + (Pick(4) == 0 ? " " + Number() : ""); break;
    case 5: line += "vn " + Number() + " " + Number() + " " + Number(); break;
    case 6:
    case 7:
    case 8: {
        line += "f";
        // Zero to five corners, so a bare "f" occurs too.
        const int corners = Pick(6);
        for (int i = 0; i < corners; ++i) line += " " + Corner();
        if (Pick(10) == 0) line += " # note";
        break;
    }
    // The number added now and then makes names that no library defines, such as "red7".
    case 9: line += std::string("usemtl ") + materials[Pick(6)] + (Pick(9) == 0 ? std::to_string(Pick(50)) : ""); break;
    case 10: line += std::string("mtllib ") + libraries[Pick(4)]; break;
    case 11: line += Pick(2) == 0 ? "# comment" : "g group"; break;
    case 12: line += Pick(2) == 0 ? "o object" : "s off"; break;
    case 13: line += LongLine(); break;
    // The length is given because the text holds a zero byte; without it the string would end
    // after "v 1".
    case 14: line += std::string("v 1\0 2 3", 8); break;
    default: break;  // an empty line
    }
    static const char* const blanks[] = {" \t ", "\v", "\f "};
    if (Pick(5) == 0) line += blanks[Pick(3)];
    return line;
}

// Past the longest line that is read where it stands, with words after the
// cut that would make a statement if they began a line.
std::string RandomOBJ::LongLine() {
    std::string line = Pick(2) == 0 ? "f" : "#";
    // Falls between 32760 and 32779, on both sides of 32767; one line in four is 32767 bytes
    // longer, to straddle the second multiple as well.
    const std::size_t length = 32760 + Pick(20) + (Pick(4) == 0 ? 32767 : 0);
    while (line.size() < length) line += " " + std::to_string(1 + Pick(9));
    if (Pick(2) == 0) line += " v 1 2 3";
    return line;
}

std::string RandomOBJ::LineEnd() {
    // Two of these also leave an empty line behind.
    static const char* const ends[] = {"\n", "\r\n", "\r", "\n\n", "\r\r\n"};
    return ends[Pick(5)];
}
