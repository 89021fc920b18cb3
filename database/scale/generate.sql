-- Large foundation: :schools schools, :students students spread over them, :years years.
begin;

insert into tmsekolah (kode, sekolah, alamat, kota, telp, istampil, kodeyayasan)
select s, 'Sekolah Skala ' || s, 'Jl. Skala No. ' || s, 'Kota ' || s, '0274-' || s, true, 1
from generate_series(1, :schools) s;
select setval('tmsekolah_kode_seq', :schools);

insert into tmthnpelajaran (kode, thnpelajaran)
select y, (2023 + y) || '/' || (2024 + y) from generate_series(1, :years) y;
select setval('tmthnpelajaran_kode_seq', :years);

-- Per school: grades 1-3, majors 1-2, rooms 1-3, two kitchens, eight dormitory rooms.
insert into tmkelas (kode, kodesekolah, kelas)
select (s - 1) * 3 + g, s, (array['X', 'XI', 'XII'])[g] from generate_series(1, :schools) s, generate_series(1, 3) g;
insert into tmjurusan (kode, kodesekolah, jurusan)
select (s - 1) * 2 + j, s, (array['IPA', 'IPS'])[j] from generate_series(1, :schools) s, generate_series(1, 2) j;
insert into tmruang (kode, kodesekolah, ruang)
select (s - 1) * 3 + r, s, r::text from generate_series(1, :schools) s, generate_series(1, 3) r;
insert into tmdapur (kode, kodesekolah, dapur)
select (s - 1) * 2 + d, s, 'Dapur ' || d from generate_series(1, :schools) s, generate_series(1, 2) d;
insert into tmkamar (kode, kodesekolah, kamar)
select (s - 1) * 8 + k, s, 'Kamar ' || k from generate_series(1, :schools) s, generate_series(1, 8) k;
select setval('tmkelas_kode_seq', :schools * 3), setval('tmjurusan_kode_seq', :schools * 2),
       setval('tmruang_kode_seq', :schools * 3), setval('tmdapur_kode_seq', :schools * 2);
insert into tmstatus (kode, status, warna) values (1, 'Reguler', 'clWhite'), (2, 'Yatim', 'clYellow');

insert into tguru (kode, kodesekolah, barcode, nip, nama)
select (s - 1) * 18 + g, s, 'G' || s || '-' || g, 'NIP' || s || '-' || g, 'Guru ' || s || '-' || g
from generate_series(1, :schools) s, generate_series(1, 18) g;
select setval('tguru_kode_seq', :schools * 18);

-- 18 class groups per school: grade x major x room.
insert into tskelas (kode, kodesekolah, kodekelas, kodejurusan, koderuang, kodeguru)
select (s - 1) * 18 + (g - 1) * 6 + (j - 1) * 3 + r, s, (s - 1) * 3 + g, (s - 1) * 2 + j, (s - 1) * 3 + r,
       (s - 1) * 18 + (g - 1) * 6 + (j - 1) * 3 + r
from generate_series(1, :schools) s, generate_series(1, 3) g, generate_series(1, 2) j, generate_series(1, 3) r;

insert into tsiswa (kode, kodesekolah, barcode, noinduk, nisn, nama, tmp_lahir, tgl_lahir, alamat, wali,
                    nohpwali, kodedapur, kodestatus, kodekamar)
select i, 1 + (i - 1) % :schools, 'S' || lpad(i::text, 7, '0'), 'N' || i, lpad((i * 7)::text, 10, '0'),
       (array['Ahmad', 'Budi', 'Citra', 'Dewi', 'Eko', 'Fitri', 'Gilang', 'Hana', 'Irfan', 'Joko'])[1 + i % 10]
           || ' ' || (array['Pratama', 'Saputra', 'Lestari', 'Wibowo', 'Hidayat', 'Nugroho', 'Utami'])[1 + i % 7]
           || ' ' || i,
       'Sleman', date '2008-01-01' + i % 1500, 'Jl. Contoh No. ' || i % 200, 'Wali ' || i,
       '08' || lpad(i::text, 10, '0'),
       ((1 + (i - 1) % :schools) - 1) * 2 + 1 + i % 2,
       1 + (i % 13 = 0)::int,
       ((1 + (i - 1) % :schools) - 1) * 8 + 1 + i % 8
from generate_series(1, :students) i;
select setval('tsiswa_kode_seq', :students);

-- Enrolments: every student in every year, in a class group of his school.
insert into tperiode (kode, kodethnpelajaran, kodesekolah, kodesiswa, kodeskelas, kodedapur, ispost)
select (y - 1) * :students + i, y, 1 + (i - 1) % :schools, i,
       (((1 + (i - 1) % :schools)) - 1) * 18 + 1 + (i / :schools) % 18,
       ((1 + (i - 1) % :schools) - 1) * 2 + 1 + i % 2,
       y < :years
from generate_series(1, :years) y, generate_series(1, :students) i;
select setval('tperiode_kode_seq', :years * :students);

-- Payment catalogue per school: monthly fee, kitchen fee, installment, per item, voluntary.
insert into tmjenispembayaran (kode, koderoot, jenispembayaran, isbulanan, isangsuran, isperitem, issukarela, kodesekolah, isdapur)
select (s - 1) * 5 + t, (array[4101, 4105, 4102, 4104, 4106])[t],
       (array['SPP', 'Uang Makan', 'Uang Gedung', 'Seragam', 'Infaq'])[t],
       t in (1, 2), t = 3, t = 4, t = 5, s, t = 2
from generate_series(1, :schools) s, generate_series(1, 5) t;
insert into tmuraianpembayaran (kode, norek, uraianpembayaran, kodesekolah)
select (s - 1) * 3 + u, u::text, (array['Baju', 'Buku', 'Masjid'])[u], s
from generate_series(1, :schools) s, generate_series(1, 3) u;

insert into tspembayaran (kodesekolah, kodethnpelajaran, kodekelas, kodejurusan, kodejenispembayaran, kodeuraianpembayaran, besar)
select s, :years, (s - 1) * 3 + g, (s - 1) * 2 + j, (s - 1) * 5 + f.t,
       case when f.u = 0 then 0 else (s - 1) * 3 + f.u end, f.besar + g * 10000
from generate_series(1, :schools) s, generate_series(1, 3) g, generate_series(1, 2) j,
     (values (1, 0, 300000), (2, 0, 500000), (3, 0, 2500000), (4, 1, 400000), (4, 2, 300000), (5, 3, 0)) f(t, u, besar);

insert into tspembayaranpersiswa (kodesekolah, kodethnpelajaran, kodeperiode, kodebulan, kodejenispembayaran,
                                  kodeuraianpembayaran, besar, potongan, total)
select p.kodesekolah, p.kodethnpelajaran, p.kode, coalesce(b.kode, 0), f.kodejenispembayaran,
       f.kodeuraianpembayaran, f.besar, 0, f.besar
from tperiode p
join tskelas k on k.kode = p.kodeskelas
join tspembayaran f on f.kodesekolah = p.kodesekolah and f.kodethnpelajaran = p.kodethnpelajaran
                   and f.kodekelas = k.kodekelas and f.kodejurusan = k.kodejurusan
join tmjenispembayaran j on j.kode = f.kodejenispembayaran
left join tmbulan b on j.isbulanan and b.kode between 1 and 12
where p.kodethnpelajaran = :years;

-- Rows above carry keys of their own: every key sequence moves past them.
select func_sync_kode_seq();

commit;
analyze;
