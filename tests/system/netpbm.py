"""The header of a binary PPM or PGM picture, as the desktop tests write them."""


def header(data):
    """(kind, width, height, where the pixels begin) for a P5 or P6 picture, or None."""
    if data[:2] not in (b"P5", b"P6"):
        return None
    fields, at = [], 2
    while len(fields) < 3:
        while data[at:at + 1].isspace():
            at += 1
        end = at
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(int(data[at:end]))
        at = end
    return data[:2], fields[0], fields[1], at + 1
