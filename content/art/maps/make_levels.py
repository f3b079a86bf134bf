#!/usr/bin/env python3
"""Writes the campaign's level files (content/kelvaropro/ini/maps/mapN.xml) and their map
pictures (content/art/maps/mapN+1.svg) from one table, so that the roads drawn on a picture are
exactly the roads the creeps walk. Run it after changing a level: python3 make_levels.py"""
import math, os, random

HERE = os.path.dirname(os.path.abspath(__file__))
INI = os.path.join(HERE, "..", "..", "kelvaropro", "ini", "maps")
W, H = 1136, 852
LANE = 16  # distance of the left/right lanes from the main line

def lanes(points, off):
    out = []
    n = len(points)
    for i, (x, y) in enumerate(points):
        dirs = []
        if i > 0:
            dirs.append((x - points[i-1][0], y - points[i-1][1]))
        if i < n - 1:
            dirs.append((points[i+1][0] - x, points[i+1][1] - y))
        nx = ny = 0.0
        for dx, dy in dirs:
            l = math.hypot(dx, dy) or 1
            nx += -dy / l; ny += dx / l
        l = math.hypot(nx, ny) or 1
        nx, ny = nx / l, ny / l
        # keep the lane parallel at corners
        cos = 1.0
        if len(dirs) == 2:
            (ax, ay), (bx, by) = dirs
            la, lb = math.hypot(ax, ay) or 1, math.hypot(bx, by) or 1
            cos = math.sqrt(max(0.2, (1 + (ax*bx + ay*by) / (la*lb)) / 2))
        out.append((round(x + nx * off / cos, 1), round(y + ny * off / cos, 1)))
    return out

# wave: (delayonewave, [(creep, count, delay, score, healthrate, routeindex), ...])
# A creep spawned on another's death pays that creep's score: the juggernaut scores 40, and so
# does each of the two scrappers its wreck lets loose (120 in all).
LEVELS = [
  dict(title="Dusty Crossing", seed=1,
       routes=[("earth", [(-40, 560), (250, 560), (250, 330), (560, 330), (560, 600), (860, 600), (860, 300), (1180, 300)])],
       places=[(160, 455, 1), (350, 445, 1), (450, 220, 1), (680, 470, 1), (760, 705, 1), (975, 420, 1), (1010, 185, 0), (400, 700, 0)],
       normal=dict(startscore=220, healths=20, star1=1, star2=12, star3=18, wave_cooldown=20),
       hard=dict(startscore=240, healths=15, star1=1, star2=8, star3=13, wave_cooldown=15),
       waves=[(0, [("scrapper", 6, 2.2, 8, 1, 0)]),
              (25, [("scrapper", 8, 1.8, 8, 1, 0)]),
              (25, [("runner", 5, 1.4, 7, 1, 0), ("scrapper", 5, 1.8, 8, 1, 0)]),
              (25, [("scrapper", 10, 1.4, 8, 1, 0), ("runner", 4, 1.2, 7, 1, 0)]),
              (25, [("scrapper", 12, 1.2, 8, 1.1, 0), ("runner", 6, 1.0, 7, 1.1, 0)]),
              (30, [("scrapper", 8, 1.2, 8, 1.2, 0), ("crusher", 1, 3, 30, 1, 0), ("runner", 6, 1.0, 7, 1.2, 0)])],
       hardrate=1.1),
  dict(title="Water Tower Bend", seed=2,
       routes=[("earth", [(-40, 250), (300, 250), (300, 620), (700, 620), (700, 260), (1180, 260)]),
               ("sky", [(-40, 700), (400, 560), (800, 420), (1180, 380)])],
       places=[(190, 360, 1), (410, 420, 1), (420, 740, 1), (590, 460, 1), (810, 480, 1), (840, 150, 1), (1000, 380, 1), (180, 130, 0)],
       normal=dict(startscore=240, healths=20, star1=1, star2=12, star3=18, wave_cooldown=20),
       hard=dict(startscore=260, healths=15, star1=1, star2=8, star3=13, wave_cooldown=15),
       waves=[(0, [("scrapper", 8, 1.8, 8, 1, 0)]),
              (25, [("runner", 8, 1.2, 7, 1, 0)]),
              (25, [("drone", 4, 2.0, 9, 1, 1), ("scrapper", 6, 1.6, 8, 1, 0)]),
              (25, [("scrapper", 10, 1.3, 8, 1.1, 0), ("drone", 4, 1.6, 9, 1, 1)]),
              (25, [("crusher", 2, 4, 30, 1, 0), ("runner", 8, 1.0, 7, 1.1, 0)]),
              (30, [("drone", 8, 1.2, 9, 1.1, 1), ("scrapper", 12, 1.1, 8, 1.2, 0)]),
              (30, [("crusher", 3, 3, 30, 1.1, 0), ("runner", 10, 0.9, 7, 1.2, 0), ("drone", 6, 1.2, 9, 1.2, 1)])],
       hardrate=1.1),
  dict(title="Sawtooth Works", hp=0.85, seed=3,
       routes=[("earth", [(-40, 680), (320, 680), (320, 460), (640, 460), (640, 240), (1180, 240)]),
               ("earth", [(-40, 180), (220, 180), (220, 330), (520, 330), (520, 460), (640, 460), (640, 240), (1180, 240)])],
       places=[(180, 570, 1), (430, 570, 1), (120, 280, 1), (370, 230, 1), (760, 370, 1), (520, 140, 1), (900, 350, 1), (900, 130, 1), (760, 560, 0)],
       normal=dict(startscore=260, healths=20, star1=1, star2=12, star3=18, wave_cooldown=20),
       hard=dict(startscore=280, healths=15, star1=1, star2=8, star3=13, wave_cooldown=15),
       waves=[(0, [("scrapper", 8, 1.6, 8, 1.1, 0)]),
              (25, [("scrapper", 8, 1.6, 8, 1.1, 1), ("runner", 6, 1.2, 7, 1.1, 0)]),
              (25, [("crusher", 2, 4, 30, 1, 0), ("crusher", 2, 4, 30, 1, 1)]),
              (25, [("runner", 10, 0.9, 7, 1.2, 0), ("scrapper", 10, 1.2, 8, 1.2, 1)]),
              (25, [("scrapper", 12, 1.0, 8, 1.3, 0), ("crusher", 3, 3, 30, 1.1, 1)]),
              (30, [("runner", 12, 0.8, 7, 1.3, 1), ("crusher", 3, 3, 30, 1.2, 0), ("scrapper", 12, 1.0, 8, 1.3, 1)]),
              (30, [("crusher", 4, 2.5, 30, 1.3, 0), ("crusher", 4, 2.5, 30, 1.3, 1), ("runner", 12, 0.8, 7, 1.4, 0)])],
       hardrate=1.1),
  dict(title="Biplane Field", hp=0.7, seed=4,
       routes=[("earth", [(-40, 420), (280, 420), (280, 680), (620, 680), (620, 420), (880, 420), (880, 620), (1180, 620)]),
               ("sky", [(-40, 200), (500, 280), (1180, 500)]),
               ("sky", [(-40, 800), (560, 560), (1180, 560)])],
       places=[(160, 530, 1), (390, 560, 1), (420, 790, 1), (500, 480, 1), (750, 530, 1), (760, 300, 1), (1000, 500, 1), (1000, 740, 1), (180, 300, 0)],
       normal=dict(startscore=280, healths=20, star1=1, star2=12, star3=18, wave_cooldown=20),
       hard=dict(startscore=300, healths=15, star1=1, star2=8, star3=13, wave_cooldown=15),
       waves=[(0, [("drone", 6, 1.6, 9, 1, 1)]),
              (25, [("scrapper", 10, 1.3, 8, 1.2, 0), ("drone", 4, 1.6, 9, 1, 2)]),
              (25, [("runner", 10, 0.9, 7, 1.2, 0), ("drone", 6, 1.2, 9, 1.1, 1)]),
              (25, [("crusher", 3, 3, 30, 1.2, 0), ("drone", 8, 1.0, 9, 1.2, 2)]),
              (25, [("drone", 10, 0.9, 9, 1.3, 1), ("drone", 10, 0.9, 9, 1.3, 2)]),
              (30, [("scrapper", 14, 0.9, 8, 1.4, 0), ("crusher", 3, 3, 30, 1.3, 0), ("drone", 8, 1.0, 9, 1.4, 1)]),
              (30, [("runner", 14, 0.7, 7, 1.5, 0), ("drone", 12, 0.8, 9, 1.5, 2), ("crusher", 4, 2.5, 30, 1.4, 0)])],
       hardrate=1.1),
  dict(title="Coil Ridge", hp=1.25, seed=5,
       routes=[("earth", [(-40, 740), (900, 740), (900, 560), (200, 560), (200, 380), (900, 380), (900, 200), (1180, 200)])],
       places=[(500, 650, 1), (760, 650, 1), (320, 650, 1), (1010, 640, 1), (120, 470, 1), (450, 470, 1), (700, 470, 1), (500, 280, 1), (780, 280, 1), (1020, 330, 1), (300, 270, 0)],
       normal=dict(startscore=300, healths=20, star1=1, star2=12, star3=18, wave_cooldown=20),
       hard=dict(startscore=320, healths=15, star1=1, star2=8, star3=13, wave_cooldown=15),
       waves=[(0, [("scrapper", 12, 1.2, 8, 1.3, 0)]),
              (25, [("runner", 14, 0.8, 7, 1.3, 0)]),
              (25, [("crusher", 4, 3, 30, 1.3, 0), ("scrapper", 10, 1.0, 8, 1.4, 0)]),
              (25, [("runner", 16, 0.7, 7, 1.5, 0), ("crusher", 3, 2.5, 30, 1.4, 0)]),
              (30, [("scrapper", 18, 0.8, 8, 1.6, 0), ("crusher", 5, 2.2, 30, 1.5, 0)]),
              (30, [("crusher", 6, 2, 30, 1.6, 0), ("runner", 16, 0.6, 7, 1.7, 0)]),
              (35, [("scrapper", 12, 0.8, 8, 1.8, 0), ("juggernaut", 1, 4, 40, 1, 0), ("runner", 12, 0.6, 7, 1.8, 0)])],
       hardrate=1.1),
  dict(title="Last Depot", hp=0.42, seed=6,
       routes=[("earth", [(-40, 640), (360, 640), (360, 440), (760, 440), (760, 300), (1180, 300)]),
               ("earth", [(-40, 160), (460, 160), (460, 300), (760, 300), (1180, 300)]),
               ("sky", [(-40, 800), (600, 620), (1180, 420)])],
       places=[(200, 540, 1), (480, 540, 1), (250, 260, 1), (560, 380, 1), (620, 210, 1), (880, 400, 1), (880, 190, 1), (1040, 400, 1), (640, 560, 1), (1040, 190, 1), (250, 740, 0)],
       normal=dict(startscore=420, healths=20, star1=1, star2=12, star3=18, wave_cooldown=20),
       hard=dict(startscore=340, healths=15, star1=1, star2=8, star3=13, wave_cooldown=15),
       waves=[(0, [("scrapper", 10, 1.2, 8, 1.4, 0), ("scrapper", 10, 1.2, 8, 1.4, 1)]),
              (25, [("runner", 12, 0.8, 7, 1.4, 0), ("drone", 8, 1.0, 9, 1.3, 2)]),
              (25, [("crusher", 4, 2.5, 30, 1.4, 0), ("crusher", 4, 2.5, 30, 1.4, 1)]),
              (25, [("drone", 12, 0.8, 9, 1.5, 2), ("runner", 14, 0.7, 7, 1.5, 1)]),
              (30, [("scrapper", 16, 0.8, 8, 1.7, 0), ("crusher", 5, 2, 30, 1.6, 1), ("drone", 10, 0.9, 9, 1.6, 2)]),
              (30, [("juggernaut", 1, 3, 40, 1.1, 0), ("runner", 16, 0.6, 7, 1.8, 1), ("crusher", 5, 2, 30, 1.7, 0)]),
              (35, [("juggernaut", 1, 3, 40, 1.3, 1), ("juggernaut", 1, 3, 40, 1.3, 0), ("drone", 14, 0.7, 9, 1.8, 2), ("scrapper", 16, 0.6, 8, 1.9, 0)])],
       hardrate=1.1),
  # Survival grounds: played only in survival mode, from their own flags on the campaign map
  # (level index = number of campaign levels + the survival location's number).
  dict(title="Windmill Loop", hp=0.9, seed=7, survival=True,
       routes=[("earth", [(-40, 700), (300, 700), (300, 480), (120, 480), (120, 250), (560, 250), (560, 560), (860, 560), (860, 220), (1180, 220)]),
               ("sky", [(-40, 820), (600, 760), (1180, 600)])],
       places=[(200, 590, 1), (230, 370, 1), (420, 380, 1), (700, 420, 1), (700, 690, 1), (980, 400, 1), (1000, 100, 1), (440, 130, 1), (960, 680, 1), (80, 120, 0)],
       normal=dict(startscore=320, healths=20, star1=1, star2=12, star3=18, wave_cooldown=20),
       hard=dict(startscore=340, healths=15, star1=1, star2=8, star3=13, wave_cooldown=15),
       waves=[(0, [("scrapper", 10, 1.4, 8, 1, 0)]),
              (25, [("runner", 10, 1.0, 7, 1.1, 0), ("drone", 4, 1.6, 9, 1, 1)]),
              (25, [("scrapper", 12, 1.1, 8, 1.2, 0), ("crusher", 2, 3, 30, 1.1, 0)]),
              (25, [("drone", 10, 1.0, 9, 1.2, 1), ("runner", 12, 0.8, 7, 1.3, 0)]),
              (30, [("crusher", 4, 2.5, 30, 1.3, 0), ("scrapper", 14, 0.9, 8, 1.4, 0), ("drone", 6, 1.2, 9, 1.3, 1)]),
              (30, [("juggernaut", 1, 3, 40, 1, 0), ("runner", 16, 0.7, 7, 1.5, 0), ("drone", 10, 0.9, 9, 1.5, 1)])],
       hardrate=1.1),
  dict(title="Scrapyard Fork", hp=0.8, seed=8, survival=True,
       routes=[("earth", [(-40, 180), (400, 180), (400, 420), (760, 420), (760, 640), (1180, 640)]),
               ("earth", [(-40, 560), (240, 560), (240, 420), (400, 420), (760, 420), (760, 640), (1180, 640)]),
               ("sky", [(-40, 820), (500, 700), (1180, 760)])],
       places=[(300, 300, 1), (130, 440, 1), (540, 300, 1), (660, 540, 1), (880, 520, 1), (880, 760, 1), (520, 80, 1), (1040, 520, 1), (130, 280, 1), (200, 680, 0)],
       normal=dict(startscore=340, healths=20, star1=1, star2=12, star3=18, wave_cooldown=20),
       hard=dict(startscore=360, healths=15, star1=1, star2=8, star3=13, wave_cooldown=15),
       waves=[(0, [("scrapper", 8, 1.4, 8, 1, 0), ("scrapper", 8, 1.4, 8, 1, 1)]),
              (25, [("runner", 10, 1.0, 7, 1.1, 1), ("drone", 6, 1.4, 9, 1, 2)]),
              (25, [("crusher", 3, 3, 30, 1.1, 0), ("crusher", 3, 3, 30, 1.1, 1)]),
              (25, [("runner", 12, 0.8, 7, 1.3, 0), ("drone", 10, 1.0, 9, 1.2, 2), ("scrapper", 10, 1.0, 8, 1.3, 1)]),
              (30, [("crusher", 4, 2.5, 30, 1.4, 0), ("scrapper", 14, 0.9, 8, 1.5, 1), ("drone", 10, 0.9, 9, 1.4, 2)]),
              (30, [("juggernaut", 1, 3, 40, 1.1, 0), ("juggernaut", 1, 3, 40, 1.1, 1), ("runner", 16, 0.6, 7, 1.6, 0)])],
       hardrate=1.1),
]

def wave_xml(tag, waves, rate_mul, extra_count=0, rateinc=0):
    inc = f' rateinc="{rateinc}"' if rateinc else ""
    out = [f'  <{tag} defaultdelayonewave="25"{inc}>']
    for delay, groups in waves:
        out.append(f'    <wave delayonewave="{delay}" defaultroutesubtype="random">' if delay else '    <wave defaultroutesubtype="random">')
        for name, count, d, score, hr, ri in groups:
            n = count + (math.ceil(count * 0.25) if extra_count else 0)
            for _ in range(n):
                out.append(f'      <creep name="{name}" healthrate="{round(hr * rate_mul, 2)}" score="{score}" delay="{d}" routeindex="{ri}"/>')
        out.append('    </wave>')
    out.append(f'  </{tag}>')
    return out

def level_xml(i, L):
    x = ['<?xml version="1.0" encoding="utf-8"?>',
         f'<!-- {"Survival ground" if L.get("survival") else "Level"} {i + 1}: {L["title"]}. Written by content/art/maps/make_levels.py; edit the table there. -->',
         '<level>']
    n, h = L["normal"], L["hard"]
    x.append('  <normal ' + " ".join(f'{k}="{v}"' for k, v in n.items()) + '/>')
    x.append('  <hard ' + " ".join(f'{k}="{v}"' for k, v in h.items()) + '/>')
    # survival: the normal waves, then ever longer copies of the last one, each a little tougher
    x.append(f'  <survival startscore="{n["startscore"]}" healths="20" star1="1" star2="1" star3="1"/>')
    x.append('  <routes>')
    for k, (layer, pts) in enumerate(L["routes"]):
        x.append(f'    <route name="{k}" type="{layer}">')
        for sub, p in (("main", pts), ("left", lanes(pts, LANE)), ("right", lanes(pts, -LANE))):
            x.append(f'      <{sub}>' + "".join(f'<p x="{a:g}" y="{b:g}"/>' for a, b in p) + f'</{sub}>')
        x.append('    </route>')
    x.append('  </routes>')
    x.append('  <towerplaces>')
    for px, py, act in L["places"]:
        x.append(f'    <place x="{px}" y="{py}" active="{"yes" if act else "no"}"/>')
    x.append('  </towerplaces>')
    # the heroes gather on the last earth road, a little before our town
    earth = [p for layer, p in L["routes"] if layer == "earth"][0]
    bx, by = earth[-2]
    x.append('  <decorations>')
    x.append(f'    <base_point x="{bx}" y="{by}"/>')
    x.append('  </decorations>')
    x += wave_xml("waves", L["waves"], L.get("hp", 1.0))
    x += wave_xml("waves_hard", L["waves"], L.get("hp", 1.0) * L["hardrate"], extra_count=1)
    x += wave_xml("waves_survival", L["waves"], L.get("hp", 1.0), rateinc=0.08)
    x.append('</level>')
    return "\n".join(x) + "\n"

# ---- map pictures -----------------------------------------------------------------
INK = "#2b1d14"
def sy(y): return H - y

def path_d(pts):
    return "M" + " L".join(f"{x:g},{sy(y):g}" for x, y in pts)

def shed(x, y, s=1.0):
    # brick workshop with a sawtooth roof
    w, h = 90 * s, 52 * s
    X, Y = x - w / 2, sy(y) - h
    teeth = "".join(f"L{X + w * (k + 1) / 3 - w / 6:.1f},{Y - 22 * s:.1f} L{X + w * (k + 1) / 3:.1f},{Y:.1f} " for k in range(3))
    return (f'<g stroke="{INK}" stroke-width="3" stroke-linejoin="round">'
            f'<rect x="{X + 6:.1f}" y="{Y + 8:.1f}" width="{w:.1f}" height="{h:.1f}" fill="{INK}" opacity="0.3" stroke="none"/>'
            f'<rect x="{X:.1f}" y="{Y:.1f}" width="{w:.1f}" height="{h:.1f}" fill="#c0442e"/>'
            f'<rect x="{X:.1f}" y="{Y + h - 12 * s:.1f}" width="{w:.1f}" height="{12 * s:.1f}" fill="#7e2618"/>'
            f'<path d="M{X:.1f},{Y:.1f} {teeth}Z" fill="#5f6b73"/>'
            f'<rect x="{X + w * 0.4:.1f}" y="{Y + h * 0.45:.1f}" width="{w * 0.2:.1f}" height="{h * 0.55:.1f}" fill="#5e3519"/></g>')

def watertower(x, y):
    Y = sy(y)
    return (f'<g stroke="{INK}" stroke-width="3" stroke-linejoin="round" stroke-linecap="round">'
            f'<ellipse cx="{x + 6}" cy="{Y + 4}" rx="34" ry="10" fill="{INK}" opacity="0.3" stroke="none"/>'
            f'<path d="M{x - 22},{Y} L{x - 14},{Y - 70} M{x + 22},{Y} L{x + 14},{Y - 70} M{x - 18},{Y - 30} L{x + 18},{Y - 50}" fill="none" stroke-width="4"/>'
            f'<rect x="{x - 30}" y="{Y - 118}" width="60" height="50" rx="8" fill="#d49a3a"/>'
            f'<path d="M{x - 34},{Y - 118} L{x},{Y - 142} L{x + 34},{Y - 118} Z" fill="#8c5a1c"/>'
            f'<path d="M{x - 22},{Y - 108} L{x - 22},{Y - 80}" stroke="#f3c766" stroke-width="4"/></g>')

def tree(x, y, r=22):
    Y = sy(y)
    return (f'<g stroke="{INK}" stroke-width="3">'
            f'<ellipse cx="{x + 5}" cy="{Y + 3}" rx="{r}" ry="{r * 0.35:.1f}" fill="{INK}" opacity="0.3" stroke="none"/>'
            f'<rect x="{x - 4}" y="{Y - r}" width="8" height="{r}" fill="#5e3519"/>'
            f'<circle cx="{x}" cy="{Y - r * 1.6:.1f}" r="{r}" fill="#5f9e35"/>'
            f'<path d="M{x - r * 0.5:.1f},{Y - r * 2.1:.1f} q{r * 0.4:.1f},-{r * 0.3:.1f} {r * 0.8:.1f},0" fill="none" stroke="#a8c95a" stroke-width="4" stroke-linecap="round"/></g>')

def rock(x, y, r=14):
    Y = sy(y)
    return (f'<path d="M{x - r},{Y} Q{x - r},{Y - r} {x},{Y - r} Q{x + r},{Y - r} {x + r},{Y} Z" fill="#a39a90" stroke="{INK}" stroke-width="3"/>')

def pad(x, y, active):
    Y = sy(y)
    if active:
        return (f'<g stroke="{INK}" stroke-width="4">'
                f'<ellipse cx="{x + 4}" cy="{Y + 6}" rx="46" ry="26" fill="{INK}" opacity="0.3" stroke="none"/>'
                f'<ellipse cx="{x}" cy="{Y}" rx="46" ry="26" fill="#e0cfa6"/>'
                f'<ellipse cx="{x}" cy="{Y + 3}" rx="34" ry="17" fill="none" stroke="#d49a3a" stroke-width="4" stroke-dasharray="10 7"/></g>')
    return (f'<g stroke="{INK}" stroke-width="3">'
            f'<ellipse cx="{x}" cy="{Y}" rx="44" ry="24" fill="#7a6f66" opacity="0.8"/>'
            f'{rock(x - 16, y + 2, 12)}{rock(x + 14, y - 4, 10)}{rock(x + 2, y + 10, 8)}</g>')

def near_any(x, y, L, d):
    for layer, pts in L["routes"]:
        if layer != "earth":
            continue
        for (ax, ay), (bx, by) in zip(pts, pts[1:]):
            vx, vy = bx - ax, by - ay
            t = max(0, min(1, ((x - ax) * vx + (y - ay) * vy) / ((vx * vx + vy * vy) or 1)))
            if math.hypot(ax + vx * t - x, ay + vy * t - y) < d:
                return True
    for px, py, _ in L["places"]:
        if math.hypot(px - x, py - y) < d + 20:
            return True
    return False

def map_svg(i, L):
    rnd = random.Random(L["seed"])
    o = [f'<svg xmlns="http://www.w3.org/2000/svg" width="{W}" height="{H}" viewBox="0 0 {W} {H}">',
         '<defs><linearGradient id="g" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="#a8c95a"/><stop offset="1" stop-color="#8cc452"/></linearGradient>'
         '<radialGradient id="smoke" cx="0" cy="0.5" r="0.6"><stop offset="0" stop-color="#7a6f66" stop-opacity="0.75"/><stop offset="1" stop-color="#7a6f66" stop-opacity="0"/></radialGradient></defs>',
         f'<rect width="{W}" height="{H}" fill="url(#g)"/>']
    # meadow patches
    for _ in range(26):
        x, y = rnd.uniform(0, W), rnd.uniform(0, H)
        o.append(f'<ellipse cx="{x:.0f}" cy="{y:.0f}" rx="{rnd.uniform(40, 110):.0f}" ry="{rnd.uniform(14, 34):.0f}" fill="#6f9a3c" opacity="0.35"/>')
    # the horde's smoke on the left edge, our town on the right
    o.append(f'<rect x="0" y="0" width="180" height="{H}" fill="url(#smoke)"/>')
    # roads: sky roads as dashed contrails, earth roads as dirt tracks
    for layer, pts in L["routes"]:
        if layer == "sky":
            o.append(f'<path d="{path_d(pts)}" fill="none" stroke="#f6ecd2" stroke-width="10" stroke-opacity="0.55" stroke-dasharray="26 22" stroke-linecap="round"/>')
    for layer, pts in L["routes"]:
        if layer == "earth":
            d = path_d(pts)
            o.append(f'<path d="{d}" fill="none" stroke="{INK}" stroke-width="76" stroke-linejoin="round" stroke-linecap="round"/>')
    for layer, pts in L["routes"]:
        if layer == "earth":
            d = path_d(pts)
            o.append(f'<path d="{d}" fill="none" stroke="#c88a55" stroke-width="68" stroke-linejoin="round" stroke-linecap="round"/>')
            o.append(f'<path d="{d}" fill="none" stroke="#e0cfa6" stroke-width="40" stroke-linejoin="round" stroke-linecap="round" opacity="0.6"/>')
            o.append(f'<path d="{d}" fill="none" stroke="#9a5f34" stroke-width="3" stroke-dasharray="4 18" stroke-linecap="round"/>')
    # scenery away from roads and places
    items = []
    for _ in range(400):
        if len(items) >= 30:
            break
        x, y = rnd.uniform(30, W - 30), rnd.uniform(30, H - 40)
        if near_any(x, y, L, 70) or any(math.hypot(x - a, y - b) < 60 for a, b, _ in items):
            continue
        kind = rnd.choice(["tree", "tree", "tree", "rock", "rock", "shed"]) if x > 200 else "rock"
        items.append((x, y, kind))
    tall = []
    for x, y, kind in sorted(items, key=lambda t: -t[1]):
        if kind == "tree": o.append(tree(x, y, rnd.uniform(16, 24)))
        elif kind == "rock": o.append(rock(x, y, rnd.uniform(10, 16)))
        else: tall.append((x, y))
    for x, y in tall[:2]:
        o.append(shed(x, y, 0.8))
    # our town beside the exit of the first earth road
    ex, ey = [p for layer, p in L["routes"] if layer == "earth"][0][-1]
    tx = W - 70
    ty = ey + 110 if ey + 150 < H else ey - 90
    if not near_any(tx, ty, L, 50):
        o.append(watertower(tx, ty))
    for px, py, act in L["places"]:
        o.append(pad(px, py, act))
    o.append('</svg>')
    return "\n".join(o) + "\n"

if __name__ == "__main__":
    os.makedirs(INI, exist_ok=True)
    for i, L in enumerate(LEVELS):
        with open(os.path.join(INI, f"map{i}.xml"), "w") as f:
            f.write(level_xml(i, L))
        with open(os.path.join(HERE, f"map{i + 1}.svg"), "w") as f:
            f.write(map_svg(i, L))
    print(len(LEVELS), "levels")
