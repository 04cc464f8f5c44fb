"""Checks a DLL's version resource, as Explorer and GetFileVersionInfoW read
it, from the file alone (no Windows needed, so for every architecture):

    /usr/bin/python3 version_resource.py DLL VERSION

The fixed file and product versions must be VERSION.0, and the strings
FileVersion and ProductVersion VERSION, with a FileDescription.
"""
import sys

import pefile


def main(path: str, version: str) -> int:
    pe = pefile.PE(path)
    fixed = getattr(pe, "VS_FIXEDFILEINFO", None)
    if not fixed:
        print(f"{path}: no version resource")
        return 1
    info = fixed[0]
    wanted = tuple(int(part) for part in version.split(".")) + (0,)
    file_version = (info.FileVersionMS >> 16, info.FileVersionMS & 0xFFFF,
                    info.FileVersionLS >> 16, info.FileVersionLS & 0xFFFF)
    product_version = (info.ProductVersionMS >> 16, info.ProductVersionMS & 0xFFFF,
                       info.ProductVersionLS >> 16, info.ProductVersionLS & 0xFFFF)
    strings = {}
    for entry in getattr(pe, "FileInfo", [[]])[0]:
        for table in getattr(entry, "StringTable", []):
            strings.update({k.decode(): v.decode() for k, v in table.entries.items()})
    print(f"fixed: file {file_version}, product {product_version}; strings: {strings}")
    problems = []
    if file_version != wanted or product_version != wanted:
        problems.append(f"fixed versions are not {wanted}")
    for key in ("FileVersion", "ProductVersion"):
        if strings.get(key) != version:
            problems.append(f"{key} is {strings.get(key)!r}, not {version!r}")
    if not strings.get("FileDescription"):
        problems.append("no FileDescription")
    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))
