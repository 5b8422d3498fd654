#!/usr/bin/python3
"""Builds the thesis fonts the web UI stores: static TrueType-outline faces, one file per
family, weight, style and script, plus the stylesheet that declares them (fonts.css).

Why static TrueType: WebKitGTK prints through Skia, which writes a real (CID TrueType) font
into the PDF only for static fonts with glyf outlines; variable and CFF fonts become
nameless Type 3 fonts that print shops and text extractors reject. Each file is cut to one
script so a printed thesis embeds only what it uses, and maps the ligature code points
U+FB00–FB04 so the PDF's text keeps "fi", "fl", … when a ligature glyph is drawn.

Sources: the @fontsource packages in node_modules and Debian's font packages (see
tools/debian-packages.txt); nothing is downloaded. Usage: build_fonts.py OUT_DIR
"""

import copy
import hashlib
import json
import os
import re
import sys
from pathlib import Path

import logging

from fontTools import subset
from fontTools.pens.cu2quPen import Cu2QuPen
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib import TTFont, newTable
from fontTools.varLib import instancer

ROOT = Path(__file__).resolve().parents[2]
MODULES = ROOT / "node_modules"
DEBIAN_FONTS = Path("/usr/share/fonts")
TEXGYRE = Path("/usr/share/texmf/fonts/opentype/public/tex-gyre")

STYLES = ("normal", "italic")
LIGATURES = {0xFB00: "ff", 0xFB01: "fi", 0xFB02: "fl", 0xFB03: "ffi", 0xFB04: "ffl"}
LIGATURE_RANGE = "U+FB00-FB04"

# The scripts each face is cut into, with their code points (the same split the web-font
# packages use, so a thesis in one language loads and embeds one or two files per face).
SCRIPTS = {
    "latin": "U+0000-00FF,U+0131,U+0152-0153,U+02BB-02BC,U+02C6,U+02DA,U+02DC,U+0304,U+0308,U+0329,"
    "U+2000-206F,U+20AC,U+2122,U+2191,U+2193,U+2212,U+2215,U+FEFF,U+FFFD," + LIGATURE_RANGE,
    "latin-ext": "U+0100-02BA,U+02BD-02C5,U+02C7-02CC,U+02CE-02D7,U+02DD-02FF,U+0304,U+0308,U+0329,"
    "U+1D00-1DBF,U+1E00-1E9F,U+1EF2-1EFF,U+2020,U+20A0-20AB,U+20AD-20C0,U+2113,U+2C60-2C7F,U+A720-A7FF",
    "cyrillic-ext": "U+0460-052F,U+1C80-1C8A,U+20B4,U+2DE0-2DFF,U+A640-A69F,U+FE2E-FE2F",
    "cyrillic": "U+0301,U+0400-045F,U+0490-0491,U+04B0-04B1,U+2116",
    "greek": "U+0370-0377,U+037A-037F,U+0384-038A,U+038C,U+038E-03A1,U+03A3-03FF",
    "vietnamese": "U+0102-0103,U+0110-0111,U+0128-0129,U+0168-0169,U+01A0-01A1,U+01AF-01B0,U+0300-0301,"
    "U+0303-0304,U+0308-0309,U+0323,U+0329,U+1EA0-1EF9,U+20AB",
}

# Weights the typeset and editor styles ask for: body 400, headings and labels 600 and 700.
VARIABLE_WEIGHTS = (400, 600, 700)


def variable(package, stem, axis, weights=VARIABLE_WEIGHTS, pins=None):
    return {"kind": "variable", "package": package, "stem": stem, "axis": axis, "weights": weights, "pins": pins or {}}


def system(files):
    return {"kind": "system", "files": files}


def debian_faces(folder, names):
    """(weight, style) → file for a four-face family from Debian."""
    return {
        (400, "normal"): folder / names[0],
        (700, "normal"): folder / names[1],
        (400, "italic"): folder / names[2],
        (700, "italic"): folder / names[3],
    }


# css: the family name the stylesheets use; name: the name written into the font files when
# it differs (a licence that reserves a family's name forbids it on a cut version).
FAMILIES = [
    {
        "id": "garamond",
        "css": "EB Garamond",
        "name": None,
        "source": variable("@fontsource-variable/eb-garamond", "eb-garamond", "wght"),
    },
    {
        "id": "lora",
        "css": "Lora",
        "name": "Velmar Contemporary Serif",
        "source": variable("@fontsource-variable/lora", "lora", "wght"),
    },
    {
        "id": "sourceserif",
        "css": "Source Serif 4",
        "name": "Velmar Text Serif",
        # Optical size pinned to body text: headings keep the same drawing as the text.
        "source": variable("@fontsource-variable/source-serif-4", "source-serif-4", "opsz", pins={"opsz": 12}),
    },
    {
        "id": "inter",
        "css": "Inter",
        "name": None,
        "source": variable("@fontsource-variable/inter", "inter", "wght"),
    },
    {
        "id": "baskerville",
        "css": "Libre Baskerville",
        "name": None,
        "source": {"kind": "static", "package": "@fontsource/libre-baskerville", "stem": "libre-baskerville", "weights": (400, 600, 700)},
    },
    # Metric-compatible stand-ins for the system fonts (same advance widths, so lines break
    # where they would in the original); their licences reserve the names, so they are renamed.
    {
        "id": "times",
        "css": "Velmar Serif",
        "name": "Velmar Serif",
        "source": system(
            debian_faces(
                DEBIAN_FONTS / "truetype/liberation2",
                ("LiberationSerif-Regular.ttf", "LiberationSerif-Bold.ttf", "LiberationSerif-Italic.ttf", "LiberationSerif-BoldItalic.ttf"),
            )
        ),
    },
    {
        "id": "arial",
        "css": "Velmar Sans",
        "name": "Velmar Sans",
        "source": system(
            debian_faces(
                DEBIAN_FONTS / "truetype/liberation2",
                ("LiberationSans-Regular.ttf", "LiberationSans-Bold.ttf", "LiberationSans-Italic.ttf", "LiberationSans-BoldItalic.ttf"),
            )
        ),
    },
    {
        "id": "calibri",
        "css": "Velmar Office Sans",
        "name": "Velmar Office Sans",
        "source": system(
            debian_faces(
                DEBIAN_FONTS / "truetype/crosextra",
                ("Carlito-Regular.ttf", "Carlito-Bold.ttf", "Carlito-Italic.ttf", "Carlito-BoldItalic.ttf"),
            )
        ),
    },
    {
        "id": "palatino",
        "css": "Velmar Book Serif",
        "name": "Velmar Book Serif",
        "source": system(
            debian_faces(
                TEXGYRE,
                ("texgyrepagella-regular.otf", "texgyrepagella-bold.otf", "texgyrepagella-italic.otf", "texgyrepagella-bolditalic.otf"),
            )
        ),
    },
]


def parse_ranges(text):
    """'U+0000-00FF,U+0131' → set of code points."""
    points = set()
    for part in text.split(","):
        part = part.strip().removeprefix("U+")
        if "-" in part:
            low, high = part.split("-")
            points.update(range(int(low, 16), int(high, 16) + 1))
        elif part:
            points.add(int(part, 16))
    return points


def source_files(family):
    """Every input file of a family (for the cache stamp)."""
    source = family["source"]
    if source["kind"] == "system":
        return sorted(source["files"].values())
    folder = MODULES / source["package"] / "files"
    return sorted(path for path in folder.glob(f"{source['stem']}-*.woff2"))


def cubic_to_quadratic(font):
    """Replaces CFF outlines with TrueType (glyf) outlines of the same shapes and widths."""
    glyph_order = font.getGlyphOrder()
    glyph_set = font.getGlyphSet()
    glyf = newTable("glyf")
    glyf.glyphOrder = glyph_order
    glyf.glyphs = {}
    for name in glyph_order:
        pen = TTGlyphPen(glyph_set)
        glyph_set[name].draw(Cu2QuPen(pen, max_err=1.0, reverse_direction=True))
        glyf.glyphs[name] = pen.glyph()
    font["glyf"] = glyf
    font["loca"] = newTable("loca")
    maxp = font["maxp"]
    maxp.tableVersion = 0x00010000
    for field in (
        "maxZones",
        "maxTwilightPoints",
        "maxStorage",
        "maxFunctionDefs",
        "maxInstructionDefs",
        "maxStackElements",
        "maxSizeOfInstructions",
        "maxComponentElements",
    ):
        setattr(maxp, field, 0)
    maxp.maxZones = 1
    maxp.maxComponentDepth = 0
    font["head"].glyphDataFormat = 0
    font["head"].indexToLocFormat = 0
    font["post"].formatType = 2.0
    font["post"].extraNames = []
    font["post"].mapping = {}
    font["post"].glyphOrder = glyph_order
    for tag in ("CFF ", "VORG"):
        if tag in font:
            del font[tag]
    font.sfntVersion = "\x00\x01\x00\x00"
    glyf.compile(font)


def map_ligatures(font):
    """Gives the ligature glyphs of 'liga' the code points U+FB00–FB04 when the font has none."""
    cmap = font.getBestCmap() or {}
    by_glyph = {glyph: chr(code) for code, glyph in cmap.items()}
    found = {}
    if "GSUB" in font:
        lookups = font["GSUB"].table.LookupList.Lookup if font["GSUB"].table.LookupList else []
        for lookup in lookups:
            tables = lookup.SubTable
            if lookup.LookupType == 7:
                tables = [table.ExtSubTable for table in tables]
            for table in tables:
                if getattr(table, "LookupType", lookup.LookupType) != 4:
                    continue
                for first, ligatures in table.ligatures.items():
                    for ligature in ligatures:
                        components = [first, *ligature.Component]
                        text = "".join(by_glyph.get(glyph, "\0") for glyph in components)
                        found.setdefault(text, ligature.LigGlyph)
    for code, text in LIGATURES.items():
        glyph = found.get(text)
        if glyph is None or code in cmap:
            continue
        for table in font["cmap"].tables:
            if table.isUnicode():
                table.cmap[code] = glyph


def is_modifier_letter(code):
    return 0x02B0 <= code <= 0x02FF


def separate_modifier_letters(font):
    """Gives modifier letters drawn with a punctuation glyph (ʼ with ’, ʻ with ‘) a copy of
    their own: a PDF maps each glyph back to one code point, the lowest, and the text of every
    apostrophe would otherwise extract as U+02BC."""
    cmap = font.getBestCmap() or {}
    codes_of = {}
    for code, glyph in cmap.items():
        codes_of.setdefault(glyph, []).append(code)
    order = list(font.getGlyphOrder())
    glyf = font["glyf"]
    copies = {}
    for glyph, codes in codes_of.items():
        if all(is_modifier_letter(code) for code in codes):
            continue
        for code in codes:
            if is_modifier_letter(code):
                name = f"{glyph}.u{code:04X}"
                glyf.glyphs[name] = copy.deepcopy(glyf[glyph])
                font["hmtx"].metrics[name] = font["hmtx"].metrics[glyph]
                order.append(name)
                copies[code] = name
    if not copies:
        return
    font.setGlyphOrder(order)
    glyf.glyphOrder = order
    for table in font["cmap"].tables:
        if table.isUnicode():
            for code, name in copies.items():
                if code in table.cmap:
                    table.cmap[code] = name


def rename(font, family, style, weight):
    """Writes the family and face names (the PostScript name is what PDFs list)."""
    bold = weight >= 700
    italic = style == "italic"
    ribbi = {(False, False): "Regular", (True, False): "Bold", (False, True): "Italic", (True, True): "Bold Italic"}[(bold, italic)]
    weight_names = {400: "Regular", 500: "Medium", 600: "SemiBold", 700: "Bold"}
    typographic = weight_names[weight] + (" Italic" if italic else "")
    typographic = typographic.replace("Regular Italic", "Italic")
    legacy_family = family if weight in (400, 700) else f"{family} {weight_names[weight]}"
    postscript = re.sub(r"[^A-Za-z0-9]", "", family) + "-" + re.sub(r"[^A-Za-z0-9]", "", typographic)
    name = font["name"]
    for record in list(name.names):
        if record.nameID in (1, 2, 3, 4, 6, 16, 17, 21, 22, 25):
            name.removeNames(nameID=record.nameID)
    for name_id, value in (
        (1, legacy_family),
        (2, ribbi if weight in (400, 700) else ("Italic" if italic else "Regular")),
        (3, f"Velmar:{postscript}"),
        (4, f"{family} {typographic}"),
        (6, postscript),
        (16, family),
        (17, typographic),
    ):
        name.setName(value, name_id, 3, 1, 0x409)
        name.setName(value, name_id, 1, 0, 0)


def finish(font, family, style, weight, points, out_path):
    """Cuts a static face to one script, maps the ligatures and writes it as WOFF2."""
    options = subset.Options()
    options.layout_features = ["*"]
    options.name_IDs = ["*"]
    options.name_languages = ["*"]
    options.notdef_outline = True
    options.hinting = False
    options.drop_tables += ["DSIG", "FFTM"]
    subsetter = subset.Subsetter(options)
    subsetter.populate(unicodes=points)
    subsetter.subset(font)
    map_ligatures(font)
    separate_modifier_letters(font)
    rename(font, family["name"] or family["css"], style, weight)
    # Embedding allowed without restriction (the fonts' licences allow it).
    font["OS/2"].fsType = 0
    font["OS/2"].usWeightClass = weight
    font.flavor = "woff2"
    font.save(out_path)


def fontsource_ranges(family):
    """script → unicode-range, as the package's stylesheets declare them."""
    source = family["source"]
    ranges = {}
    for css in (MODULES / source["package"]).glob("*.css"):
        pattern = rf"files/{source['stem']}-([a-z-]+?)-(?:wght|opsz|\d+)-(?:normal|italic)\.woff2[^}}]*?unicode-range:\s*([^;]+);"
        for match in re.finditer(pattern, css.read_text()):
            ranges[match.group(1)] = match.group(2).strip()
    return ranges


def build_family(family, out):
    """Writes a family's files; answers its @font-face rules."""
    source = family["source"]
    rules = []
    if source["kind"] in ("variable", "static"):
        ranges = fontsource_ranges(family)
        folder = MODULES / source["package"] / "files"
        for script, unicode_range in ranges.items():
            if script not in SCRIPTS:
                continue
            if script == "latin":
                unicode_range = f"{unicode_range},{LIGATURE_RANGE}"
            for style in STYLES:
                for weight in source["weights"]:
                    if source["kind"] == "variable":
                        path = folder / f"{source['stem']}-{script}-{source['axis']}-{style}.woff2"
                    else:
                        path = folder / f"{source['stem']}-{script}-{weight}-{style}.woff2"
                    if not path.exists():
                        continue
                    font = TTFont(path)
                    if source["kind"] == "variable":
                        axes = {axis.axisTag: axis for axis in font["fvar"].axes}
                        location = {tag: source["pins"].get(tag, axis.defaultValue) for tag, axis in axes.items()}
                        location["wght"] = weight
                        font = instancer.instantiateVariableFont(font, location, updateFontNames=False)
                    name = f"{family['id']}-{script}-{weight}-{style}.woff2"
                    finish(font, family, style, weight, parse_ranges(unicode_range), out / name)
                    rules.append(face_rule(family["css"], style, weight, name, unicode_range))
    else:
        for (weight, style), path in source["files"].items():
            reference = TTFont(path)
            covered = set(reference.getBestCmap())
            for script, unicode_range in SCRIPTS.items():
                points = parse_ranges(unicode_range)
                if script != "latin" and not points & covered:
                    continue
                font = TTFont(path)
                if "CFF " in font:
                    cubic_to_quadratic(font)
                name = f"{family['id']}-{script}-{weight}-{style}.woff2"
                finish(font, family, style, weight, points, out / name)
                rules.append(face_rule(family["css"], style, weight, name, unicode_range))
    return rules


def face_rule(css_family, style, weight, file_name, unicode_range):
    return (
        "@font-face {\n"
        f"  font-family: '{css_family}';\n"
        f"  font-style: {style};\n"
        f"  font-weight: {weight};\n"
        "  font-display: block;\n"
        f"  src: url(./{file_name}) format('woff2');\n"
        f"  unicode-range: {unicode_range};\n"
        "}\n"
    )


def stamp():
    digest = hashlib.sha256(Path(__file__).read_bytes())
    for family in FAMILIES:
        for path in source_files(family):
            info = path.stat()
            digest.update(f"{path}:{info.st_size}:{int(info.st_mtime)}\n".encode())
    return digest.hexdigest()


def main():
    logging.getLogger("fontTools").setLevel(logging.ERROR)
    out = Path(sys.argv[1]).resolve()
    wanted = stamp()
    stamp_path = out / ".stamp"
    if stamp_path.exists() and stamp_path.read_text() == wanted and (out / "fonts.css").exists():
        return
    missing = [str(path) for family in FAMILIES for path in source_files(family) if not path.exists()]
    if missing or any(not source_files(family) for family in FAMILIES):
        sys.exit("font sources missing (run ./velmar setup): " + ", ".join(missing))
    out.mkdir(parents=True, exist_ok=True)
    for old in out.glob("*.woff2"):
        old.unlink()
    css = ["/* Generated by tools/fonts/build_fonts.py: the stored thesis fonts, static faces cut per script. */\n"]
    only = set(os.environ.get("VELMAR_FONTS_ONLY", "").split(",")) - {""}
    sizes = {}
    for family in FAMILIES:
        if only and family["id"] not in only:
            continue
        css.extend(build_family(family, out))
        sizes[family["id"]] = sum(path.stat().st_size for path in out.glob(f"{family['id']}-*.woff2"))
    (out / "fonts.css").write_text("\n".join(css))
    (out / "sizes.json").write_text(json.dumps(sizes, indent=2) + "\n")
    stamp_path.write_text(wanted)


if __name__ == "__main__":
    main()
