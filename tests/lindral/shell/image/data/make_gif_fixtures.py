#!/usr/bin/python3
# Made the GIF fixtures of this folder once, with another encoder than ours (Pillow); the tests
# only read the files, so the build needs neither Python nor Pillow. Run it here to remake them.
import random

from PIL import Image

rng = random.Random(20)


def indexed(width, height, colours, name, **options):
    image = Image.new("P", (width, height))
    palette = []
    for i in range(colours):
        palette += [rng.randrange(256), rng.randrange(256), rng.randrange(256)]
    image.putpalette(palette)
    # Runs of equal pixels beside noise, so that the LZW strings grow long and short.
    data = []
    for y in range(height):
        for x in range(width):
            data.append((x // 3 + y) % colours if y % 3 else rng.randrange(colours))
    image.putdata(data)
    image.save(name, optimize=False, **options)


indexed(37, 23, 256, "pillow_8bit.gif", interlace=False)
indexed(19, 21, 256, "pillow_8bit_interlaced.gif", interlace=True)
indexed(13, 11, 16, "pillow_4bit_transparent.gif", interlace=False, transparency=5)
indexed(29, 7, 2, "pillow_1bit.gif", interlace=False)
