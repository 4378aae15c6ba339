/*
 * Holds three fixed texts for the browser: the dashboard page, the login form and the script that
 * fills the page. The page is a frame of empty elements with ids; the script fetches data.json
 * from the page's own directory and its show function draws into those elements. The ids must
 * therefore match between page and script, and the JSON member names between script and
 * DashboardData. No stored data is built into the texts.
 */
#include "app/server/DashboardAssets.h"

#include <string>

namespace {

// Goes into the head of both pages as an inline style element, so a Content-Security-Policy sent
// with them has to allow inline styles. The script sets the card and legend classes on elements it
// creates, so a renamed class has to change there too. The td rules let a long line without spaces
// wrap instead of stretching the table.
constexpr const char* style = R"(<style>
body { font-family: DejaVu Sans, sans-serif; margin: 1.5em; color: #222; background: #fafafa; }
h1 { font-size: 1.4em; margin: 0 0 .3em; } h2 { font-size: 1.05em; margin: 1.2em 0 .3em; }
.row { display: flex; flex-wrap: wrap; gap: 1.2em; }
.card { background: #fff; border: 1px solid #ddd; border-radius: 6px; padding: .6em .8em; }
.totals span { margin-right: 1.5em; font-size: 1.05em; } .totals b { font-size: 1.3em; }
a.button, button { display: inline-block; padding: .35em .8em; margin-right: .5em; border: 1px solid #357; border-radius: 4px;
  background: #468; color: #fff; text-decoration: none; font-size: .95em; cursor: pointer; }
table { border-collapse: collapse; font-family: DejaVu Sans Mono, monospace; font-size: .78em; }
td { border-bottom: 1px solid #eee; padding: .15em .4em; white-space: pre-wrap; word-break: break-all; }
svg text { font-size: 11px; fill: #333; }
.actions { display: flex; gap: .2em; margin: .8em 0; }
.legend span { margin-right: 1em; font-size: .85em; } .legend i { display: inline-block; width: .8em; height: .8em; margin-right: .3em; }
</style>)";

} // namespace

// The CSV links, the logout form and app.js are relative, so the address of the page matters:
// under /dashboard/ the first link is /dashboard/lines.csv, under /dashboard without the slash it
// would be /lines.csv. The totals card shows its loading text until the script puts the numbers or
// an error there.
const char* DashboardAssets::Page() {
    // Joined once, on the first call; C++ makes this initialisation thread-safe, and the returned
    // pointer stays valid because the string is static.
    static const std::string page = std::string(R"(<!DOCTYPE html>
<html lang="en"><head><meta charset="utf-8"><title>Altuvo research dashboard</title>)") + style + R"(</head>
<body>
<h1>Altuvo research dashboard</h1>
<div class="card totals" id="totals">Loading…</div>
<div class="actions"><a class="button" href="lines.csv" download>Lines as CSV</a><a class="button" href="profiles.csv" download>Profiles as CSV</a>
<form method="post" action="logout"><button type="submit">Log out</button></form></div>
<h2>Lines and players per day</h2><div class="card" id="days"></div>
<div class="row">
 <div><h2>Crashes per scenario and share of each region injured</h2><div class="card" id="scenarios"></div></div>
 <div><h2>Attempts until the first crash without injuries</h2><div class="card" id="attempts"></div></div>
</div>
<h2>Raw pose values of the crashes</h2><div class="row" id="pose"></div>
<h2>Latest lines</h2><div class="card"><table id="latest"></table></div>
<script src="app.js"></script>
</body></html>
)";
    return page.c_str();
}

// The returned text still contains %MESSAGE% and is shared by all calls, so the replacement
// belongs in a copy. What is put there lands in HTML, where markup characters count as markup. The
// form's action is an absolute path, so it posts to the same place whatever address showed the
// form.
const char* DashboardAssets::Login() {
    static const std::string page = std::string(R"(<!DOCTYPE html>
<html lang="en"><head><meta charset="utf-8"><title>Altuvo research dashboard: log in</title>)") + style + R"(</head>
<body><h1>Altuvo research dashboard</h1>
<form class="card" method="post" action="/dashboard/login">
<p>The research server's access token:</p>
<p><input type="password" name="token" size="48" autocomplete="current-password" autofocus></p>
<p><button type="submit">Log in</button> %MESSAGE%</p>
</form></body></html>
)";
    return page.c_str();
}

// In the script, bars scales a chart so that the given max, or else the largest value, fills the
// plot height; without a given max the scale is at least 1, so a chart of zeros never divides by
// 0. Labels are thinned: 30 days with the default 12 ticks give ceil(30 / 12) = 3, so every third
// day is labelled, while the tooltips name each day. The crash shares pass max 1, so 0.25 fills a
// quarter of the height and reads 25%.
const char* DashboardAssets::Script() {
    // SVG elements need createElementNS, as in el; plain createElement would make HTML elements
    // that draw nothing. The show function clears totals but appends to the other elements, so a
    // second call would draw the charts twice. It sets data-ready last, so that attribute means
    // everything was drawn. An exception inside show lands in the same catch as a failed fetch and
    // is reported in totals.
    return R"JS('use strict';
const NS = 'http://www.w3.org/2000/svg';
const COLORS = ['#4a79a5', '#e0883a', '#5a9e5a', '#c04848', '#8a6fb0'];

function el(tag, attrs, parent) {
  const e = document.createElementNS(NS, tag);
  for (const [k, v] of Object.entries(attrs || {})) e.setAttribute(k, v);
  if (parent) parent.appendChild(e);
  return e;
}

function text(parent, x, y, s, anchor) {
  const t = el('text', { x, y, 'text-anchor': anchor || 'start' }, parent);
  t.textContent = s;
  return t;
}

// Grouped bars: labels along x, one bar per series in each group.
function bars(container, labels, series, options) {
  const o = Object.assign({ width: 560, height: 220, format: v => String(v), max: null, ticks: 12 }, options || {});
  const left = 44, bottom = 34, top = 10, right = 8;
  const w = o.width - left - right, h = o.height - top - bottom;
  const svg = el('svg', { width: o.width, height: o.height, viewBox: `0 0 ${o.width} ${o.height}` }, null);
  const max = o.max || Math.max(1, ...series.flatMap(s => s.values));
  for (let i = 0; i <= 4; ++i) {
    const y = top + h - (h * i) / 4;
    el('line', { x1: left, x2: left + w, y1: y, y2: y, stroke: '#e4e4e4' }, svg);
    text(svg, left - 4, y + 4, o.format((max * i) / 4), 'end');
  }
  const group = w / Math.max(1, labels.length);
  const bar = Math.max(1, (group * 0.8) / Math.max(1, series.length));
  labels.forEach((label, i) => {
    series.forEach((s, k) => {
      const v = s.values[i] || 0;
      const bh = (h * v) / max;
      const r = el('rect', { x: left + i * group + group * 0.1 + k * bar, y: top + h - bh, width: Math.max(1, bar - 1),
                             height: bh, fill: s.color || COLORS[k % COLORS.length] }, svg);
      el('title', {}, r).textContent = `${s.name} ${label}: ${o.format(v)}`;
    });
    const every = Math.ceil(labels.length / o.ticks);
    if (i % every === 0) text(svg, left + i * group + group / 2, top + h + 14, label, 'middle');
  });
  el('line', { x1: left, x2: left + w, y1: top + h, y2: top + h, stroke: '#888' }, svg);
  if (o.caption) text(svg, left + w / 2, o.height - 4, o.caption, 'middle');
  const legend = document.createElement('div');
  legend.className = 'legend';
  series.forEach((s, k) => {
    const item = document.createElement('span');
    const swatch = document.createElement('i');
    swatch.style.background = s.color || COLORS[k % COLORS.length];
    item.appendChild(swatch);
    item.appendChild(document.createTextNode(s.name));
    legend.appendChild(item);
  });
  container.appendChild(svg);
  if (series.length > 1) container.appendChild(legend);
}

function show(data) {
  const totals = document.getElementById('totals');
  totals.textContent = '';
  for (const [name, value] of [['lines', data.totals.lines], ['players', data.totals.players], ['crashes', data.totals.crashes],
                               ['unreadable crash lines', data.unreadable]]) {
    const s = document.createElement('span');
    const b = document.createElement('b');
    b.textContent = value;
    s.appendChild(b);
    s.appendChild(document.createTextNode(' ' + name));
    totals.appendChild(s);
  }
  bars(document.getElementById('days'), data.days.map(d => d.date.slice(5)),
       [{ name: 'lines', values: data.days.map(d => d.lines) }, { name: 'players', values: data.days.map(d => d.players) }],
       { width: 900 });
  const regions = ['skull', 'arms', 'abdomen', 'legs'];
  bars(document.getElementById('scenarios'), data.scenarios.map(s => `${s.scenario} (${s.crashes} crashes)`),
       regions.map((r, k) => ({ name: r, values: data.scenarios.map(s => s.injured[r]), color: COLORS[k] })),
       { max: 1, format: v => Math.round(v * 100) + '%', width: 440 });
  const attempts = document.getElementById('attempts');
  const most = Math.max(1, ...['A', 'B'].flatMap(s => data.attempts[s].solved.map(a => a.attempts)));
  const labels = Array.from({ length: Math.min(most, 15) }, (_, i) => String(i + 1)).concat(['not yet']);
  bars(attempts, labels, ['A', 'B'].map((s, k) => {
    const values = labels.map(l => l === 'not yet' ? data.attempts[s].notYet
                                                   : (data.attempts[s].solved.find(a => String(a.attempts) === l) || { players: 0 }).players);
    return { name: 'scenario ' + s, values, color: COLORS[k] };
  }), { width: 440, caption: 'crashes until success (players)' });
  const pose = document.getElementById('pose');
  data.pose.forEach((p, k) => {
    const card = document.createElement('div');
    card.className = 'card';
    const title = document.createElement('div');
    title.textContent = `${p.key}: ${p.count} values, ${p.min.toFixed(2)} to ${p.max.toFixed(2)}`;
    card.appendChild(title);
    const width = (p.max - p.min) / p.bins.length;
    bars(card, p.bins.map((_, i) => (p.min + i * width).toFixed(2)), [{ name: p.key, values: p.bins, color: COLORS[k % COLORS.length] }],
         { width: 300, height: 170, ticks: 4 });
    pose.appendChild(card);
  });
  const table = document.getElementById('latest');
  for (const line of data.latest) {
    const row = table.insertRow();
    row.insertCell().textContent = line; // text, never markup
  }
  document.body.setAttribute('data-ready', '1');
}

// From the origin: a page opened with credentials in its address cannot
// fetch a relative address (it would carry them).
fetch(location.origin + location.pathname.replace(/[^/]*$/, '') + 'data.json', { credentials: 'same-origin', cache: 'no-store' })
  .then(r => { if (!r.ok) throw new Error('HTTP ' + r.status); return r.json(); })
  .then(show)
  .catch(e => { document.getElementById('totals').textContent = 'Could not load the data: ' + e.message; });
)JS";
}
