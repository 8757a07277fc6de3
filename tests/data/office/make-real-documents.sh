#!/usr/bin/env bash
# Makes the Word documents on which the office's own PDF is compared with
# the program's, from material Debian ships: LibreOffice's business card
# with its logo (a picture with transparency) as .docx, its CV template
# (text in a table) as .doc, its agenda (tables and pictures) as .docx, and
# a long document with a table of contents and an alphabetical index made
# from the GNU GPL text of base-files, as .docx. The indexes carry the page
# numbers of a first layout by the office. Run it from anywhere; it writes
# next to itself.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
templates=/usr/lib/libreoffice/share/template/common

office() {  # arguments of soffice after the profile
  soffice -env:UserInstallation="file://$work/profile" --headless "$@" >/dev/null 2>&1
}

cp "$templates/offimisc/Businesscard-with-logo.ott" "$work/businesscard.ott"
cp "$templates/personal/CV.ott" "$work/cv.ott"
cp "$templates/wizard/agenda/aw-2elegant.ott" "$work/agenda.ott"
office --convert-to "docx:MS Word 2007 XML" --outdir "$here" "$work/businesscard.ott" "$work/agenda.ott"
office --convert-to "doc:MS Word 97" --outdir "$here" "$work/cv.ott"

python3 - "$work" /usr/share/common-licenses/GPL-3 <<'PY'
import html, re, sys
work, source = sys.argv[1], sys.argv[2]
text = open(source, encoding="utf-8").read()
paragraphs = [" ".join(p.split()) for p in re.split(r"\n\s*\n", text) if p.strip()]
heading = re.compile(r"^(\d+\. [^.]+\.|Preamble|TERMS AND CONDITIONS|END OF TERMS AND CONDITIONS|How to Apply These Terms to Your New Programs)$")
terms = ["Corresponding Source", "System Libraries", "User Product", "Installation Information",
         "Additional permissions", "patent license", "Disclaimer of Warranty", "Affero"]

def document(pages):
    def page(key):
        return str(pages.get(key, 1))
    body, marked = [], set()
    heads = [p for p in paragraphs if heading.match(p)]
    toc = "".join('<text:p text:style-name="Contents_20_1">%s<text:tab/>%s</text:p>' % (html.escape(h), page(h)) for h in heads)
    body.append('<text:table-of-content text:name="Contents"><text:table-of-content-source text:outline-level="1">'
                '<text:index-title-template>Contents</text:index-title-template></text:table-of-content-source>'
                '<text:index-body><text:p text:style-name="Contents_20_Heading">Contents</text:p>%s</text:index-body>'
                '</text:table-of-content>' % toc)
    for n, p in enumerate(paragraphs):
        if n == 0:
            body.append('<text:p text:style-name="NewPage">%s</text:p>' % html.escape(p))
            continue
        if heading.match(p):
            body.append('<text:h text:outline-level="1">%s</text:h>' % html.escape(p))
            continue
        out = html.escape(p)
        for t in terms:
            if t not in marked and t in p:
                marked.add(t)
                out = out.replace(html.escape(t), '<text:alphabetical-index-mark text:string-value="%s"/>%s' % (t, html.escape(t)), 1)
        body.append('<text:p>%s</text:p>' % out)
    entries = "".join('<text:p text:style-name="Index_20_1">%s, %s</text:p>' % (html.escape(t), page(t)) for t in sorted(marked, key=str.lower))
    body.append('<text:alphabetical-index text:name="Index"><text:alphabetical-index-source>'
                '<text:index-title-template>Index</text:index-title-template></text:alphabetical-index-source>'
                '<text:index-body><text:p text:style-name="Index_20_Heading">Index</text:p>%s</text:index-body>'
                '</text:alphabetical-index>' % entries)
    return ('<?xml version="1.0" encoding="UTF-8"?>\n'
            '<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" '
            'xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" '
            'xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" '
            'xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0" '
            'office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.text">'
            '<office:automatic-styles><style:style style:name="NewPage" style:family="paragraph">'
            '<style:paragraph-properties fo:break-before="page"/></style:style></office:automatic-styles>'
            '<office:body><office:text>%s</office:text></office:body></office:document>' % "".join(body))

open(work + "/pass1.fodt", "w", encoding="utf-8").write(document({}))
PY

# First layout: on which page each heading and each index term stands;
# the second writes those numbers into both indexes.
office --convert-to pdf --outdir "$work" "$work/pass1.fodt"
python3 - "$work" <<'PY'
import html, re, subprocess, sys
work = sys.argv[1]
pdf = work + "/pass1.pdf"
count = int(re.search(r"Pages:\s+(\d+)", subprocess.run(["pdfinfo", pdf], capture_output=True, text=True).stdout).group(1))
texts = [" ".join(subprocess.run(["pdftotext", "-f", str(n), "-l", str(n), pdf, "-"], capture_output=True,
                                 text=True).stdout.split()) for n in range(1, count + 1)]
src = open(work + "/pass1.fodt", encoding="utf-8").read()
# The contents page names every heading too: look only behind it.
body = next(n for n, t in enumerate(texts) if t.startswith("GNU GENERAL PUBLIC LICENSE"))
def page(key):
    key = html.unescape(key)
    return next((n + 1 for n in range(body, count) if key in texts[n]), 1)
src = re.sub(r'(<text:p text:style-name="Contents_20_1">([^<]+)<text:tab/>)\d+',
             lambda m: m.group(1) + str(page(m.group(2))), src)
src = re.sub(r'(<text:p text:style-name="Index_20_1">([^<]+), )\d+',
             lambda m: m.group(1) + str(page(m.group(2))), src)
open(work + "/license.fodt", "w", encoding="utf-8").write(src)
PY
office --convert-to "docx:MS Word 2007 XML" --outdir "$here" "$work/license.fodt"
ls -l "$here"/businesscard.docx "$here"/agenda.docx "$here"/cv.doc "$here"/license.docx
