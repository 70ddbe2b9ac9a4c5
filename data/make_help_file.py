"""Makes the help file RX40.HLP from the user guide, so that the two never
differ: make_help_file.py GUIDE.md OUT.HLP

The help viewer shows HTML with anchors written <a name="...">, and finds
the pictures beside the help file, in screenshots/.
"""

import re
import sys

import markdown


def main():
    guide, out = sys.argv[1], sys.argv[2]
    with open(guide, encoding="utf-8") as f:
        text = f.read()
    converter = markdown.Markdown(extensions=["toc", "sane_lists"],
                                  extension_configs={"toc": {"toc_depth": "2-2"}})
    body = converter.convert(text)
    # The list of topics where the guide marks it; the title is the
    # contents page the Help menu opens.
    contents = "<h2>Contents</h2>\n" + re.sub(r'</?div[^>]*>', "", converter.toc)
    body = body.replace("<!-- contents -->", contents)
    body = re.sub(r'<h1 id="[^"]+">', '<h1 id="contents">', body, count=1)
    # Headings' ids as the anchors the viewer jumps to.
    body = re.sub(r'<h([1-6]) id="([^"]+)">', r'<h\1><a name="\2"></a>', body)
    page = ("<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n"
            "<title>Chronoly Help</title>\n</head>\n<body>\n" + body + "\n</body>\n</html>\n")
    with open(out, "w", encoding="utf-8") as f:
        f.write(page)


if __name__ == "__main__":
    main()
